#pragma once

#include "core/Json.h"
#include "core/JsonCaps.h"
#include "models/Match.h"
#include "models/Player.h"

#include <QByteArrayView>
#include <limits>
#include <optional>
#include <vector>

// Reads stored match text in one pass over its UTF-8 bytes, building players and
// actions straight from the text instead of through a JSON tree (a scouted match is
// thousands of actions; the tree cost most of the time of opening one).
//
// Match::fromJsonText reads with it first: the players come out whole, and every
// other top-level member but `allActions` as a tree for the usual field rules. It
// reads exactly as the general reader does, or not at all: whenever the text
// holds anything outside the plain form our own writer produces (a \u escape, an
// unknown key in an action, a repeated key, a value of an unexpected type, a fault
// of any kind), it gives up and the general reader decides, with its own messages.
// Small parts of the document (sets, lineups, point events, objectives) are read
// by the general readers from their own stretch of text.
class MatchJsonReader {
public:
    // How deep a text may nest and how many values it may hold (0: any number), as
    // json::checkCapped counts them; a text beyond them is left to the general reader
    // too, so that one read here is one checkCapped takes within the same bounds.
    struct Bounds {
        int maxDepth = std::numeric_limits<int>::max();
        qint64 maxValues = 0;
    };

    // False, with `head` and `players` in no particular state, when the text is left
    // to the general reader.
    static bool tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players);
    static bool tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players, Bounds bounds);

    // Hands each player's actions to it one at a time instead of building the players:
    // a pass that only counts them allocates nothing per action.
    class PlayerVisitor {
    public:
        virtual ~PlayerVisitor() = default;
        // Each action of the player being read, as the reader builds it but with the
        // playerId its text gives; valid during the call only.
        virtual void action(const VolleyballAction& action) = 0;
        // The player whose actions came just before, once its whole object is read.
        virtual void player(qint64 id, const QString& name, int number) = 0;
    };

    // tryRead with the players handed to `visitor`; false also when two players share an id.
    static bool tryVisit(QByteArrayView utf8, Json& head, PlayerVisitor& visitor);
    // What Match::fromJsonText gives but for `players` and `allActions` (left empty),
    // the players going to `visitor` as they are read. Nothing (the visitor perhaps
    // told some of them) when the text is left to the general reader, also when two
    // players share an id (that reader gives one of them a new id from the clock). Defined
    // beside Match::fromJsonText, whose reading rules it shares.
    static std::optional<Match> readVisiting(QByteArrayView utf8, PlayerVisitor& visitor);

    // A match from outside, checked within `caps` and read in the same pass when its
    // text is in the plain form: a match returned is one that json::checkCapped
    // accepts within the caps and Match::fromJsonText reads the same. Nothing
    // otherwise (another form, beyond the caps, or not readable as a match): the
    // caller then checks and reads it the general way, which gives the messages.
    // Defined beside Match::fromJsonText, whose reading rules it shares.
    static std::optional<Match> readWithin(const QByteArray& utf8, const JsonCaps& caps);
};
