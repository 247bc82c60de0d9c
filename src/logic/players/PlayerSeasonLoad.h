#pragma once

#include "logic/players/PlayerAggregate.h"
#include "logic/players/PlayerStatsData.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;
class QObject;

// The active team's season as the player pages read it from the stores: its played
// matches, its calendar and the team. A match archive that cannot be read is an
// error the pages name, not a season without matches.
struct SeasonRecords {
    std::vector<Match> matches;
    QList<ScheduleEvent> events;
    std::optional<TeamProfile> team;
    QString error; // set when the match archive could not be read

    bool ok() const { return error.isEmpty(); }

    static SeasonRecords read(const AppLocalizations& texts);
};

// One player's season from those records.
struct PlayerSeasonLoad {
    std::optional<PlayerStatsData> data;
    QString error; // what the page shows when there is no data

    bool ok() const { return data.has_value(); }

    static PlayerSeasonLoad run(const TeamPlayer& player, const AppLocalizations& texts);

    // The seasons of `players` (one answer each, in their order) with the same
    // figures as run, counted on a worker thread one match at a time: `done` is
    // called once on the thread of `context`, never after `context` is destroyed.
    // In demo mode, without an active team or without an open archive the answer
    // comes at once from the stores, as run reads them.
    static void start(QObject* context, const QList<TeamPlayer>& players,
        std::function<void(std::vector<PlayerSeasonLoad>)> done);
};

// The roster's figures for the team ranking and its awards, over the active team's
// season.
struct TeamSeasonLoad {
    std::vector<PlayerAggregate> aggregates; // one per roster player, in roster order
    QString error; // set when the match archive could not be read

    bool ok() const { return error.isEmpty(); }

    static TeamSeasonLoad run(const QList<TeamPlayer>& roster, const AppLocalizations& texts);
    // As run, counted on a worker thread like PlayerSeasonLoad::start. `prepare`, when
    // given, runs over the answer on that worker before `done` gets it (on the
    // calling thread where the answer comes at once): what the page makes of the
    // figures without widgets is then off the window's thread too.
    static void start(QObject* context, const QList<TeamPlayer>& roster, std::function<void(TeamSeasonLoad)> done,
        std::function<void(const TeamSeasonLoad&)> prepare = {});
};
