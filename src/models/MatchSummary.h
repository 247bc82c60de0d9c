#pragma once

#include "core/DateTime.h"
#include "models/MatchSet.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

struct Match;
struct MatchScore;
enum class MatchOutcome;

// What a list of matches shows of one match: teams, date, set scores, video,
// friendly and planned state, and the ids to open it by. Lists read these instead
// of whole matches; the whole match is read when one is opened.
//
// The set scores are the ones shown (MatchScore): for a live-scouted match derived
// from its touches, not the stored ones; count them through score().
struct MatchSummary {
    qint64 id = 0;  // database row
    std::optional<QString> uid;
    QString ourTeamName;
    QString opponentName;
    DateTime date;
    std::vector<MatchSet> sets;      // as shown, in stored order
    std::vector<int> unfinishedSets; // set numbers that count as neither won nor lost
    std::optional<QString> videoUrl;
    std::optional<QString> teamId;
    std::optional<bool> myTeamIsHome;
    std::optional<QString> eventId;
    bool isFriendly = false;
    bool planned = false;  // Match::isPlanned of the whole match

    static MatchSummary of(const Match& match);

    // Reads the summary from stored match text without building the actions, with
    // the rules Match::fromJson applies to these fields: JsonFormatError when the
    // text is not one well-formed object or a field the summary holds (or the
    // shape of `players` and `sets`) would fail the whole read.
    static MatchSummary fromJsonText(std::string_view utf8);

    MatchScore score() const;
    // Won, lost or undecided for the user's team (MatchScore::outcome).
    MatchOutcome outcome(bool myTeamIsAway) const;
    bool isPlanned() const { return planned; }
    bool isUpcoming(const DateTime& now) const { return planned && date > now; }
    bool hasVideo() const { return videoUrl && !videoUrl->isEmpty(); }

    bool operator==(const MatchSummary&) const = default;
};
