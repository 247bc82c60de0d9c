/*
 * Carries shared-team data both ways between the local stores and the backend. Outgoing, a dirty
 * mark arms a timer whose pass walks the local teams in list order, looks up the online twin and
 * pushes the document, one request at a time. Incoming, a realtime announcement starts a quiet
 * timer, and its firing walks the guest copies and refreshes the stale ones. Both walks are chains
 * of asynchronous answers, guarded separately by publishing_ and refreshing_. tick() joins them:
 * live channel first, then the publish pass, then the refresh if asked for.
 */
#include "logic/cloud/SharedTeamPublisher.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "logic/backup/BackupService.h"
#include "logic/cloud/AdminService.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/QuotaRefusal.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/TeamsService.h"
#include "models/TeamProfile.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"

#include <memory>

namespace {

void log(const QString& line)
{
    ConsoleLog::write(QStringLiteral("Squadre condivise: ") + line);
}

bool isFollowedCopy(const GuestTeam& copy)
{
    return copy.mode == GuestMode::follower && !copy.onlineTeamId.isEmpty();
}

bool isAdministeredCopy(const GuestTeam& copy)
{
    return copy.mode == GuestMode::admin && !copy.ownerId.isEmpty();
}

} // namespace

SharedTeamSync::SharedTeamSync() : publishTimer_(new ClockTimer(this)), remoteTimer_(new ClockTimer(this))
{
    connect(publishTimer_, &ClockTimer::timeout, this, [] { publishPending(); });
    // The gate holds back refreshes started by this timer; tick() calls refreshFollowed() directly
    // and does not ask it. A refused firing is dropped without arming the timer again.
    connect(remoteTimer_, &ClockTimer::timeout, this, [this] {
        // Nothing is replaced behind a screen that shows the data, or under a tour.
        if ((gate_ && !gate_()) || DemoMode::active())
            return;
        refreshFollowed();
    });
}

SharedTeamSync& SharedTeamSync::instance()
{
    // Allocated once and not deleted, so the object outlives the static destructors that run at
    // exit.
    static SharedTeamSync* sync = new SharedTeamSync();
    return *sync;
}

bool SharedTeamSync::publishTimerArmed()
{
    return instance().publishTimer_->isActive();
}

bool SharedTeamSync::remoteTimerArmed()
{
    return instance().remoteTimer_->isActive();
}

bool SharedTeamSync::listening()
{
    return !instance().channel_.isNull();
}

void SharedTeamSync::markDirty()
{
    SharedTeamSync& self = instance();
    // Set even while nobody is signed in, so the change is kept for a later publishPending().
    self.dirty_ = true;
    // An armed timer keeps its deadline: changes at 0 s and 15 s both go out in the pass at 20 s,
    // not at 35 s.
    if (self.publishTimer_->isActive())
        return;
    if (TeamService::isLoggedIn())
        self.publishTimer_->start(kPublishDelay);
}

void SharedTeamSync::publishPending(std::function<void()> done)
{
    SharedTeamSync& self = instance();
    // While another device holds the account its data are the newer ones: the work
    // waits until this device takes the account back.
    if (!self.dirty_ || self.publishing_ || !TeamService::isLoggedIn() || !SessionService::isActive()) {
        if (done)
            done();
        return;
    }
    self.publishTimer_->stop();
    self.publishing_ = true;
    // Cleared before the first request, so that a change made while the pass runs marks the data
    // again and is not lost.
    self.dirty_ = false;
    self.publishFrom(0, std::move(done));
}

// Handles the team at `index`, then calls itself from the answers with index + 1. The list is
// loaded afresh at each step, so `index` counts in the current list, not in the one the pass began
// with.
void SharedTeamSync::publishFrom(int index, std::function<void()> done)
{
    const QList<TeamProfile> teams = TeamsService::loadAll();
    while (index < teams.size()) {
        // A team noted without a twin at 0 s is passed over at 119 s and looked up again from 120
        // s on.
        const auto since = notShared_.constFind(teams[index].id);
        if (since != notShared_.cend() && Clock::nowMicros() - *since < kNotSharedMicros) {
            ++index;
            continue;
        }
        break;
    }
    if (index >= teams.size()) {
        endPublish(true, std::move(done));
        return;
    }
    const QString teamId = teams[index].id;
    // The closing `true` asks for a failed lookup as an error. As an empty result it would be
    // noted as "not shared" and keep the team out of the passes for two minutes.
    TeamService::ownedOnlineTeam(
        teamId,
        [this, index, teamId, done](TeamResult<std::optional<Team>> twin) {
            if (!twin.ok()) {
                log(QStringLiteral("pubblicazione interrotta: ") + twin.error().message);
                endPublish(false, done);
                return;
            }
            if (!twin.value()) {
                notShared_.insert(teamId, Clock::nowMicros());
                publishFrom(index + 1, done);
                return;
            }
            notShared_.remove(teamId);
            // A team that yields no document is stepped over and does not make the pass a failed
            // one.
            const std::optional<Json> payload = BackupService::sharedTeamDocument(teamId);
            if (!payload) {
                publishFrom(index + 1, done);
                return;
            }
            TeamService::pushSharedData(twin.value()->id, *payload, [this, index, done](TeamStatus pushed) {
                if (!pushed.ok() && pushed.error().cloudError && isQuotaRefusal(*pushed.error().cloudError)) {
                    // More than the account may publish: sending it again refuses it again, and
                    // the account's other teams still go. The next change offers it again.
                    log(QStringLiteral("pubblicazione rifiutata, oltre i limiti dell'account: ") + pushed.error().message);
                    publishFrom(index + 1, done);
                    return;
                }
                // Other failures stop the walk. The next pass starts from index 0, so teams
                // already pushed in this one are offered again.
                if (!pushed.ok()) {
                    log(QStringLiteral("pubblicazione interrotta: ") + pushed.error().message);
                    endPublish(false, done);
                    return;
                }
                publishFrom(index + 1, done);
            });
        },
        true);
}

void SharedTeamSync::endPublish(bool ok, std::function<void()> done)
{
    // A failed pass leaves the teams not yet published to the next one.
    if (!ok)
        dirty_ = true;
    // Lowered before the signal and `done`, so that either of them may start a new pass.
    publishing_ = false;
    if (ok)
        Q_EMIT published();
    if (done)
        done();
}

void SharedTeamSync::tick(bool refresh, std::function<void()> done)
{
    ensureLive();
    // The refresh waits for the publish pass to end, whether it went well or not. With nothing to
    // publish it starts at once.
    publishPending([refresh, done] {
        if (!refresh) {
            if (done)
                done();
            return;
        }
        refreshFollowed([done](int) {
            if (done)
                done();
        });
    });
}

void SharedTeamSync::refreshFollowed(std::function<void(int)> done)
{
    SharedTeamSync& self = instance();
    if (self.refreshing_ || !TeamService::isLoggedIn()) {
        if (done)
            done(0);
        return;
    }
    self.refreshing_ = true;
    // A snapshot: the indexes of this pass stay valid even if the stored copies change between two
    // answers.
    auto copies = std::make_shared<QList<GuestTeam>>(GuestTeamsService::all());
    auto count = std::make_shared<int>(0);
    auto finish = [&self, count, done]() {
        self.refreshing_ = false;
        Q_EMIT self.refreshed(*count);
        if (done)
            done(*count);
    };
    // Asked once per pass, and only when an administered copy is met.
    auto admin = std::make_shared<std::optional<bool>>();
    // Each pending answer holds the chain; it goes when the last answer has run.
    auto step = std::make_shared<std::function<void(int)>>();
    // The function refers to itself weakly, because a strong pointer in its own capture would be a
    // cycle that is never freed.
    const std::weak_ptr<std::function<void(int)>> weak = step;
    *step = [copies, count, finish, weak, admin](int index) {
        const auto chain = weak.lock();
        while (index < copies->size() && !isFollowedCopy(copies->at(index)) && !isAdministeredCopy(copies->at(index)))
            ++index;
        if (index >= copies->size() || !chain) {
            finish();
            return;
        }
        const GuestTeam copy = copies->at(index);
        // The common end of one refresh. A success is counted and the walk goes on; a failure ends
        // the pass, and `done` still hears the count so far, for example 2 when the third refresh
        // fails.
        auto refreshed = [count, finish, chain, index](bool ok, const QString& problem) {
            if (!ok) {
                log(QStringLiteral("aggiornamento interrotto: ") + problem);
                finish();
                return;
            }
            ++*count;
            (*chain)(index + 1);
        };
        if (isAdministeredCopy(copy)) {
            auto whenAdmin = [copy, chain, index, refreshed](bool isAdmin) {
                if (!isAdmin) {
                    (*chain)(index + 1);
                    return;
                }
                AdminService::isGuestStale(copy, [copy, chain, index, refreshed](bool stale) {
                    if (!stale) {
                        (*chain)(index + 1);
                        return;
                    }
                    AdminService::refreshGuest(copy, [refreshed](AdminStatus r) {
                        refreshed(r.ok(), r.ok() ? QString() : r.error().message);
                    });
                });
            };
            if (admin->has_value()) {
                whenAdmin(**admin);
                return;
            }
            ProfileService::isAdmin([admin, whenAdmin](bool isAdmin) {
                *admin = isAdmin;
                whenAdmin(isAdmin);
            });
            return;
        }
        TeamService::isFollowedStale(copy, [copy, chain, index, refreshed](bool stale) {
            if (!stale) {
                (*chain)(index + 1);
                return;
            }
            TeamService::refreshFollowedSquadra(
                copy, [refreshed](TeamStatus r) { refreshed(r.ok(), r.ok() ? QString() : r.error().message); }, false);
        });
    };
    (*step)(0);
}

void SharedTeamSync::ensureLive()
{
    SharedTeamSync& self = instance();
    const auto user = TeamService::uid();
    BackendClient* client = cloudaccess::client();
    if (!user || !client) {
        self.closeLive();
        return;
    }
    // Makes repeated calls from tick() cheap. Another user, or a channel object that has been
    // destroyed, leads to a new subscription.
    if (self.channel_ && self.liveUser_ == *user)
        return;
    self.closeLive();
    self.liveUser_ = *user;
    RealtimeChannel* channel = client->realtime().channel(QStringLiteral("shared_data_") + *user);
    channel->onChange(ChangeBinding::on(QStringLiteral("team_shared_data")),
                      [](const RealtimeChange&) { instance().onRemotePublish(); });
    channel->subscribe();
    self.channel_ = channel;
}

void SharedTeamSync::closeLive()
{
    // A refresh still waiting belongs to the announcements of the channel being closed, so it goes
    // with it.
    remoteTimer_->stop();
    liveUser_.clear();
    if (RealtimeChannel* old = channel_.data()) {
        // Emptied before unsubscribe(), so code reached from that call already finds listening()
        // false.
        channel_.clear();
        old->unsubscribe();
    }
}

// Announcements at 0 s, 1 s and 2.5 s give one refresh at 4.5 s.
void SharedTeamSync::onRemotePublish()
{
    // A burst of announcements gives one refresh, after the last of them.
    remoteTimer_->start(kRemoteQuiet);
}

// An empty gate counts as open.
void SharedTeamSync::setRefreshGate(std::function<bool()> gate)
{
    instance().gate_ = std::move(gate);
}

void SharedTeamSync::resetForTests()
{
    SharedTeamSync& self = instance();
    self.closeLive();
    self.publishTimer_->stop();
    self.dirty_ = false;
    self.publishing_ = false;
    self.refreshing_ = false;
    self.notShared_.clear();
    self.gate_ = nullptr;
}
