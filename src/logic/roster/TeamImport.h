#pragma once

#include "models/TeamProfile.h"

#include <QSet>
#include <QString>
#include <optional>

// What a team file does to the active team: add the players it lacks, or replace
// the roster. Both give the whole new team; the caller stores it once.
//
// A roster stays one the rest of the application can rely on: shirt numbers 1 to
// 99, each once, and player ids unique in the team and not used by another team
// (attendance and statistics find players by them).
class TeamImport {
public:
    static constexpr int kMinNumber = 1;
    static constexpr int kMaxNumber = 99;

    struct Merged {
        TeamProfile team;
        int added = 0;
        int skipped = 0; // file players whose number was taken, repeated or out of range
    };

    // The current players stay as they are; file players follow in file order when
    // their number is valid and still free (a number taken by an earlier file
    // player counts as taken). An added player whose id is in use (this team, an
    // added player, `otherTeamIds`) gets "p" + microseconds + number. The captain
    // stays; a team without one takes the file's captain when he was added. Name,
    // label and staff stay.
    static Merged merge(const TeamProfile& current, const TeamProfile& imported, const QSet<QString>& otherTeamIds);

    // The file's team under the current id and label. Nothing when its roster is
    // not valid (a number out of range or repeated, an id repeated): a replacement
    // is all or nothing. File players whose id another team uses get a new id; a
    // captain who is not among the players is dropped.
    static std::optional<TeamProfile> replace(
        const TeamProfile& current, const TeamProfile& imported, const QSet<QString>& otherTeamIds);

    // The player ids of every stored team except `teamId`.
    static QSet<QString> playerIdsOfOtherTeams(const QString& teamId);

    static bool validNumber(int number) { return number >= kMinNumber && number <= kMaxNumber; }
};
