#pragma once

#include "models/MatchSummary.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"
#include "models/TeamProfile.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Sets won by each side of one match, counted from the user's side.
struct SeasonSetCount {
    int our = 0;
    int their = 0;
    QString label() const { return QString::number(our) + QLatin1Char('-') + QString::number(their); }
    bool operator==(const SeasonSetCount&) const = default;
};

// One kind of final result ("3-1") with the colour both the screen and the
// document give it.
struct SeasonResultType {
    SeasonSetCount sets;
    QRgb color = 0;
    QString label() const { return sets.label(); }
};

struct SeasonAttendanceCounts {
    int present = 0;
    int absent = 0;
    int injured = 0;
    int ill = 0;
    int total() const { return present + absent + injured + ill; }
    // present / all records, 0 without records.
    double rate() const { return total() > 0 ? double(present) / total() : 0.0; }
};

struct SeasonAttendance {
    int sessions = 0; // events with at least one attendance record
    SeasonAttendanceCounts counts;
};

struct SeasonPlayerAttendance {
    TeamPlayer player;
    SeasonAttendanceCounts counts;
};

class QObject;
struct SeasonReportLoaded;

// The season of the active team: its played matches and its training and weights
// sessions, with every figure the report screen and the report document show.
// Both read the figures from here, so they always agree.
//
// A match counts in the figures (played, wins, losses, result types) only when it
// is decided (MatchScore::outcome): an official match once a side has three sets,
// a friendly when one side won more sets. A match still undecided (1-0 with set 2
// running, a friendly abandoned at 1-1, no scored set) is listed with its neutral
// result but is neither a win nor a loss, nor among the matches the win rate is
// taken over.
class SeasonReport {
public:
    // The six usual results, wins first, and the colours of further ones.
    static constexpr QRgb kWinColor = 0xFF2E7D32;
    static constexpr QRgb kLossColor = 0xFFC62828;
    static constexpr QRgb kNeutralColor = 0xFF78909C;

    // Keeps, for a team with a name, the matches whose side for that name is known
    // (stored flag or a name equal to one side's), and of the events the training
    // and weights sessions; both oldest first (equal dates keep their order).
    static SeasonReport build(std::optional<TeamProfile> profile, std::vector<MatchSummary> playedMatches,
        const QList<ScheduleEvent>& events);
    // The three loads: the active team, its played matches and its calendar.
    // Nothing, with the reason in `error`, when the matches could not be read.
    static std::optional<SeasonReport> load(QString* error = nullptr);

    // As load, with the matches read from their kept summaries and the report built
    // on a worker thread: `done` is called once on the thread of `context`, never
    // after `context` is destroyed. Without kept summaries for every match, in demo
    // mode or without an open archive, the answer comes from load.
    static void start(QObject* context, std::function<void(SeasonReportLoaded)> done);

    const std::optional<TeamProfile>& profile() const { return profile_; }
    const std::vector<MatchSummary>& matches() const { return matches_; }
    const QList<ScheduleEvent>& events() const { return events_; }
    // The team's stored name (empty without a team): it decides the user's side.
    QString teamName() const;

    // One match from the user's side.
    bool userIsAway(const MatchSummary& match) const;
    SeasonSetCount resultForUser(const MatchSummary& match) const;
    bool isDecided(const MatchSummary& match) const;
    bool isWin(const MatchSummary& match) const;
    QString opponentForUser(const MatchSummary& match) const;
    // The scored sets as "25-20  23-25  15-10", the user's points first.
    QString setsLabelForUser(const MatchSummary& match) const;
    // The badge colour: win green, loss red, undecided blue-grey.
    QRgb resultColor(const MatchSummary& match) const;
    // An attendance rate's colour: green from 80 %, orange from 60 %, red below.
    static QRgb attendanceColor(double rate);

    int decidedMatches() const;
    int wins() const;
    int losses() const;
    double winRate() const; // 0..1, 0 without decided matches

    // The six usual results, then any other decided result met (wins first, larger
    // margin first, more sets won first).
    std::vector<SeasonResultType> resultTypes() const;
    // Decided matches with that result, official or friendly ones.
    int countOfType(const SeasonResultType& type, bool friendly) const;

    bool hasAttendance() const;
    SeasonAttendance attendance() const;
    // Roster players with at least one record, by shirt number.
    std::vector<SeasonPlayerAttendance> playerAttendance() const;

    // "2025", or "2024-2025" when the matches span years; the current year without matches.
    QString seasonLabel(const QDate& today) const;

    // The team has a name, there are played matches of the active team, yet none of
    // them names it: the report is empty because of the name. The names found in
    // those matches, sorted, tell the user what to change.
    bool teamMissingFromMatches() const;
    QStringList teamNamesInMatches() const;

private:
    std::optional<TeamProfile> profile_;
    std::vector<MatchSummary> matches_;
    QList<ScheduleEvent> events_;
    std::vector<MatchSummary> unnamed_; // played matches whose side the team name does not tell

    // The season's counts, made once when the report is built: a season of
    // thousands of matches is counted once, not for every figure asked.
    struct TypeCount {
        SeasonSetCount sets;
        int official = 0;
        int friendly = 0;
    };
    void count();
    int decided_ = 0;
    int wins_ = 0;
    std::vector<TypeCount> typeCounts_; // each decided result met, in the order first met
};

// What a load of the report gives: the report, or the reason it could not be read.
struct SeasonReportLoaded {
    std::optional<SeasonReport> report;
    QString error;
};
