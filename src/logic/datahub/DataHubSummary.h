#pragma once

#include "core/DateTime.h"
#include "logic/persistence/MatchFigures.h"
#include "models/Match.h"
#include "models/TeamPlayer.h"
#include "models/TeamProfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// One player met in the recorded matches, of every team. Match players are one
// player when their names, trimmed and in any letter case, and their shirt numbers
// are the same; the same name with another number is someone else.
struct HubPlayerStats {
    QString name; // as stored in the first (newest) match the player was met in
    int number = 0;
    int matches = 0; // match rosters that hold the player
    int actions = 0;
    int points = 0; // perfect serves, attacks and blocks
    int errors = 0; // error ratings in any skill
    std::optional<TeamPlayer> rosterPlayer; // the active team's player with that number

    bool operator==(const HubPlayerStats&) const = default;
};

// What the data hub shows of everything stored: counted anew from every match on
// each load, nothing cached.
struct DataHubSummary {
    int matchCount = 0;
    qint64 actionCount = 0;
    int playerCount = 0;
    std::optional<DateTime> firstDate;
    std::optional<DateTime> lastDate;
    QList<HubPlayerStats> players; // ascending shirt number
    std::optional<TeamProfile> team; // the active team
    int eventCount = 0;

    // Counts one match at a time, so the matches need not be held at once.
    class Builder;

    // `matches` newest first, as the match store gives them. One pass over every
    // action of every match player, then one sort.
    static DataHubSummary fromMatches(const std::vector<Match>& matches, const std::optional<TeamProfile>& team,
        int eventCount);

    static QString playerKey(const QString& name, int number);
};

// Matches are added newest first, as the match store gives them.
class DataHubSummary::Builder {
public:
    void add(const Match& match);
    // The same match from its date and its kept figures.
    void add(const DateTime& date, const MatchFigures& match);
    DataHubSummary finish(const std::optional<TeamProfile>& team, int eventCount) &&;

private:
    DataHubSummary summary_;
    QHash<QString, qsizetype> index_;
    QHash<std::pair<QString, int>, qsizetype> byStored_;  // a match player's name and number as stored
};
