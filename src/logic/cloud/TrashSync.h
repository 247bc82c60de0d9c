#pragma once

#include "logic/cloud/TrashSyncResult.h"
#include "platform/cloud/BackendClient.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

// The account's online trash as the trash sync reads and changes it, over the
// backend client, for the session user.
class TrashRemote {
public:
    // Rows are read in pages of this size until a page comes back short: a listing
    // cut off by the server's row cap would make local entries look gone elsewhere.
    static constexpr int kPageRows = 500;

    TrashRemote(BackendClient& client, QString userId, int pageRows = kPageRows);

    // Every row of the user's online trash (the rows that left it are not listed).
    void list(CloudCallback<QJsonArray> done);
    // The payload object of one row; nothing when the row has none.
    void fetchPayload(const QString& localId, CloudCallback<std::optional<QJsonObject>> done);
    void push(const QJsonObject& item, CloudCallback<QJsonValue> done);
    void touch(const QString& localId, qint64 expiresAtMs, CloudCallback<QJsonValue> done);
    void leave(const QJsonObject& record, CloudCallback<QJsonValue> done);

private:
    void listFrom(int offset, QJsonArray soFar, CloudCallback<QJsonArray> done);

    QPointer<BackendClient> client_;
    QString userId_;
    int pageRows_;
};

// Brings the local trash in step with the account's online trash: sends the exits
// queued here, drops entries that left the trash on another device, keeps the
// server's expiry in line with this device's retention, pushes entries the server
// lacks and takes in entries other devices trashed. One run at a time; a failed
// remote call ends the run (what was done stays done, the rest is retried next
// time), while one unreadable server row is skipped and logged. An entry the
// online trash has no room for stays local and the run goes on, so the entries
// that fit are still sent. Asked for while a run is going on, it runs once more
// after that one, for everybody who asked meanwhile.
class TrashSyncService {
public:
    // A server expiry this far from the local one (whole seconds) is left alone.
    static constexpr qint64 kToleranceSecs = 60;

    // The remote to run against, asked for when the run starts; nothing: no run (the
    // account may not sync now), and `done` gets a run that never reached the entries.
    using RemoteAtStart = std::function<std::optional<TrashRemote>()>;

    // `done` gets what the run did, or, asked for during a run, what the run after it did.
    static void sync(TrashRemote remote, std::function<void(TrashSyncResult)> done);
    static void sync(RemoteAtStart remote, std::function<void(TrashSyncResult)> done);
    static bool running();
};

// What the online trash had no room for, as the last run that reached the entries found
// it: one record that the trash page and Sync now both read, so a run started from
// either place (or the timed one) leaves neither with an older word.
class TrashKeptHere : public QObject {
    Q_OBJECT
public:
    static TrashKeptHere* instance();
    // The entries still in the trash here, unsynced, that the online trash had no room for.
    static QSet<QString> ids();
    // The same among `entries`, a listing of the trash already in hand.
    static QSet<QString> idsAmong(const QList<TrashEntry>& entries);
    // Takes what a run found; a run that never reached the entries (another run going
    // on, no connection) says nothing of the room online and changes nothing.
    static void take(const TrashSyncResult& result);
    static void resetForTests();

Q_SIGNALS:
    void changed();

private:
    TrashKeptHere() = default;
    QSet<QString> ids_;
};
