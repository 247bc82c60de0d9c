#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <deque>
#include <functional>
#include <memory>

class QThreadPool;

namespace gateway {

// Hands the requests of all clients to the shared worker threads in turn, one client after the
// other, and lets no client hold every worker: one client's burst of requests queues behind its
// own, while the requests of the others go on to a worker at once.
class FairWorkers : public std::enable_shared_from_this<FairWorkers> {
public:
    // `perClient` is how many workers one client may hold at once; below 1, all but one of the
    // pool's (at least one).
    explicit FairWorkers(QThreadPool* pool, int perClient = 0);

    // Runs `job` on a worker once it is `client`'s turn.
    void submit(const QByteArray& client, std::function<void()> job);

    // How many workers one client may hold at once.
    int perClient() const { return perClient_; }

private:
    struct Client {
        std::deque<std::function<void()>> waiting;
        int running = 0;
        bool inTurn = false; // in `turns_`
    };
    // Starts the jobs whose turn has come while workers are free; called with the lock held.
    void dispatch();
    void finished(const QByteArray& client);
    // Puts a client with waiting work and a free share in the line of turns; lock held.
    void queueTurn(const QByteArray& key, Client& client);

    QThreadPool* pool_;
    int capacity_;
    int perClient_;
    QMutex mutex_;
    QHash<QByteArray, Client> clients_;
    std::deque<QByteArray> turns_;
    int running_ = 0;
};

} // namespace gateway
