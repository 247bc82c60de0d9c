#pragma once

#include "logic/persistence/DatabaseManager.h"
#include "models/Match.h"
#include "models/MatchSummary.h"

#include <functional>
#include <optional>
#include <vector>

// Start-up steps that bring data written by older versions up to the current model.
// Each does its work once: a preference flag is set when the step fully succeeded,
// and a step that could not save everything runs again at the next start. They touch
// data only through the stores and never change a followed (read-only) team's data.
// A step never marks itself done over a database that could not be opened or read:
// it would never see the matches it is there for.

// The stored matches as the steps of one start see them: their kept summaries, read
// once and shared, pick the few matches a step may change, and only those are read
// whole, one at a time. A start over an archive of thousands of long matches (the
// first one after a restore, say, when the steps that wait for a team run) holds one
// match at a time, never all of them. After a save the shared summary follows the
// match, so the next step sees what is stored.
class MigrationMatches {
public:
    struct Outcome {
        int changed = 0;     // what the step counted in the matches it saved
        bool failed = false; // a match could not be read or saved: the step runs again
    };

    // Every stored match's summary, read on first use; nothing when the read failed.
    std::vector<MatchSummary>* summaries();
    // Reads whole each stored match whose summary `mayChange` picks and hands it to
    // `change`, which changes it and counts what it changed (0 for nothing); a match
    // with a count is saved. Nothing when the summaries could not be read.
    std::optional<Outcome> update(const std::function<bool(const MatchSummary&)>& mayChange,
        const std::function<int(Match&)>& change);
    // The same for a step that only picks matches lacking a team (a side): while the
    // summaries are not read, nothing is read and nothing changes when their index
    // shows that every match has it. The first start after a restore runs the steps
    // that wait for a team over thousands of matches that need none of them.
    enum class Lacking { team, side };
    std::optional<Outcome> update(Lacking lacking, const std::function<bool(const MatchSummary&)>& mayChange,
        const std::function<int(Match&)>& change);
    // Drops the summaries (after the last step, or when a step ended in an error).
    void release();

private:
    bool read_ = false;
    // What the index told, asked once: the steps' saves only ever add a team or a side.
    std::optional<DatabaseManager::EveryMatchHas> every_;
    std::optional<std::vector<MatchSummary>> summaries_;
};

struct TeamLinkResult {
    int events = 0;
    int matches = 0;
    int sheets = 0;
    int total() const { return events + matches + sheets; }
};

// Matches, calendar events and training sheets without a team go to the first own team.
class TeamLinkMigration {
public:
    static constexpr const char* kFlag = "team_link_migrated_v1";
    static TeamLinkResult run(MigrationMatches& stored);
    static TeamLinkResult run()
    {
        MigrationMatches stored;
        return run(stored);
    }
};

// Matches without a recorded side get it from their own team's name.
class MatchSideMigration {
public:
    static constexpr const char* kFlag = "match_side_migrated_v1";
    static int run(MigrationMatches& stored);
    static int run()
    {
        MigrationMatches stored;
        return run(stored);
    }
};

// Live-scouted away matches stored own-team first are turned into home-first order.
class LiveAwayScoreMigration {
public:
    static constexpr const char* kFlag = "live_away_scores_fixed_v1";
    static int run(MigrationMatches& stored);
    static int run()
    {
        MigrationMatches stored;
        return run(stored);
    }
};

// Matches without a stable identifier get one.
class MatchUidMigration {
public:
    static constexpr const char* kFlag = "match_uid_migrated_v1";
    static int run(MigrationMatches& stored);
    static int run()
    {
        MigrationMatches stored;
        return run(stored);
    }
};
