#pragma once

#include "models/VolleyballAction.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

struct Match;
class MatchTextCache;

// What the player pages count of one match player, kept beside the match's summary
// (MatchCards) so that a season of thousands of matches is counted without reading
// a single action again.
struct PlayerFigures {
    using Tally = std::array<int, 6>;  // indexed like Evaluation

    qint64 id = 0;  // the match player's id
    QString name;
    int number = 0;
    int actions = 0;
    int points = 0;  // Player::points
    int errors = 0;  // Player::errors
    std::array<Tally, 4> counts {};  // skill (like skillIndex) by rating
    std::map<int, Tally> zoneAttacks;  // attacks with a zone 1..6, by zone and rating
    int setsOnCourt = 0;  // sets with a lineup in which the player stood on court for a rally or more
    int ralliesOnCourt = 0;  // those rallies, summed
    std::vector<ActionPtr> trajectoryActions;  // the player's actions with a trajectory, in action order

    bool operator==(const PlayerFigures& other) const;
};

// The figures of every match player, in the match roster's order.
struct MatchFigures {
    // Bumped whenever what is kept or how it is counted changes: figures of another
    // rule are built again (MatchCardFill) and meanwhile read from the match itself.
    static constexpr int kRule = 1;

    std::vector<PlayerFigures> players;

    static MatchFigures of(const Match& match);
    // of(Match::fromJsonText(utf8)), nothing where that throws; a text in the plain
    // form our writer gives is counted as it is read, without building the match.
    static std::optional<MatchFigures> ofText(const QByteArray& utf8);

    // The counts, and apart from them the players' shots (their trajectory actions),
    // which only the player page reads: decode(encode(f)) then readShots(encodeShots(f))
    // equals f. Nothing (false) when the text is not what this version wrote.
    QByteArray encode() const;
    static std::optional<MatchFigures> decode(std::string_view text);
    //
    // With `texts`, the match's save just before (MatchTextWriter) lends the text of
    // every shot it still holds unchanged, so a touch's save does not encode the
    // thousands of shots again; the bytes are the same either way.
    QByteArray encodeShots(const MatchTextCache* texts = nullptr) const;
    bool readShots(std::string_view text);

    bool operator==(const MatchFigures&) const = default;
};
