#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

class ClockTimer;
class RealtimeChannel;

// The process-wide publisher and refresher of shared teams. Store changes mark the
// data dirty; one publish pass runs 20 seconds after the first change of a burst (and
// on every sync pass and when the application goes to the background), republishing
// every team the user shares. Announcements of new publications give one refresh of
// the follower copies 2 seconds after the last of a burst, while the refresh gate
// allows it. Everything is silent: a failed pass only leaves the work for the next one.
class SharedTeamSync : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPublishDelay{20000};
    static constexpr std::chrono::milliseconds kRemoteQuiet{2000};
    // A team found without an online twin is looked up again after this long.
    static constexpr qint64 kNotSharedMicros = 120LL * 1000 * 1000;

    static SharedTeamSync& instance();

    // The change hook: marks the data dirty and, while someone is signed in, arms the
    // publish timer unless it is already armed.
    static void markDirty();
    // One publish pass when the data are dirty; `done` runs when it ended (at once
    // when there was nothing to do or a pass is running).
    static void publishPending(std::function<void()> done = {});
    // What the main flow runs after each sync pass.
    static void tick(bool refresh, std::function<void()> done = {});
    // Refreshes the stale follower copies, and for an administrator the unedited
    // administered copies; `done` hears how many were refreshed.
    static void refreshFollowed(std::function<void(int)> done = {});
    // Listens for new publications of the teams the signed-in user may read.
    static void ensureLive();
    // Asked before a refresh that an announcement started: true while the archive shows.
    static void setRefreshGate(std::function<bool()> gate);

    static bool dirty() { return instance().dirty_; }
    static bool publishing() { return instance().publishing_; }
    static bool publishTimerArmed();
    static bool remoteTimerArmed();
    static bool listening();

    static void resetForTests();

Q_SIGNALS:
    void published();
    void refreshed(int count);

private:
    SharedTeamSync();
    void closeLive();
    void onRemotePublish();
    void publishFrom(int index, std::function<void()> done);
    void endPublish(bool ok, std::function<void()> done);

    bool dirty_ = false;
    bool publishing_ = false;
    bool refreshing_ = false;
    ClockTimer* publishTimer_;
    ClockTimer* remoteTimer_;
    QMap<QString, qint64> notShared_;
    QPointer<RealtimeChannel> channel_;
    QString liveUser_;
    std::function<bool()> gate_;
};
