#pragma once

#include "platform/ChatService.h"

#include <QString>
#include <functional>
#include <optional>

// Which online team the active local team stands for, and in which role the user
// sees it, as the account of the process's client sees it. Nothing is stored;
// three in-memory caches spare the server:
// - the online team the user owns for a local team (kept until forgotten),
// - "not shared" answers, trusted for five minutes,
// - the online ids of administered copies.
class TeamContextService {
public:
    static constexpr qint64 kNotSharedMicros = 5LL * 60 * 1000 * 1000;

    // Answers nothing when there is no active team, nobody is signed in, the team
    // has no online counterpart or the user may not chat in it; never fails.
    static void resolve(std::function<void(std::optional<ActiveTeamContext>)> done);

    // Sign-out: another account must never see this account's teams. Administered
    // copies are forgotten too, since the next account may not be an administrator.
    static void forgetOwned();
    // A local team that was shared anew or whose online team was deleted: its next
    // resolution asks the server again.
    static void forgetTeam(const QString& localTeamId);
};
