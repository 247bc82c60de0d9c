#pragma once

#include "models/Match.h"

#include <optional>
#include <vector>

// Start-up steps that bring data written by older versions up to the current model.
// Each does its work once: a preference flag is set when the step fully succeeded,
// and a step that could not save everything runs again at the next start. They touch
// data only through the stores and never change a followed (read-only) team's data.
// A step never marks itself done over a database that could not be opened or read:
// it would never see the matches it is there for.

// The stored matches, read once and shared by the steps of one start: decoding every
// match again for each step made the first start after an upgrade several times
// slower. Each step changes and saves the shared copies, so the next step sees what
// is stored.
class MigrationMatches {
public:
    // Every stored match, read on first use; nothing when the read failed.
    std::vector<Match>* get();
    // Drops the copies (after the last step, or when a step ended in an error).
    void release();

private:
    bool read_ = false;
    std::optional<std::vector<Match>> matches_;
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
