#pragma once

// Start-up steps that bring data written by older versions up to the current model.
// Each does its work once: a preference flag is set when the step fully succeeded,
// and a step that could not save everything runs again at the next start. They touch
// data only through the stores and never change a followed (read-only) team's data.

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
    static TeamLinkResult run();
};

// Matches without a recorded side get it from their own team's name.
class MatchSideMigration {
public:
    static constexpr const char* kFlag = "match_side_migrated_v1";
    static int run();
};

// Live-scouted away matches stored own-team first are turned into home-first order.
class LiveAwayScoreMigration {
public:
    static constexpr const char* kFlag = "live_away_scores_fixed_v1";
    static int run();
};

// Matches without a stable identifier get one.
class MatchUidMigration {
public:
    static constexpr const char* kFlag = "match_uid_migrated_v1";
    static int run();
};
