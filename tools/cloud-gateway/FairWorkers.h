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
//
// A client is a client address, and within it an account: several accounts behind one address (a
// club's network, a carrier's) take their turns each, while the address as a whole still holds no
// more than its share, however many accounts it brings.
class FairWorkers : public std::enable_shared_from_this<FairWorkers> {
public:
    // `perClient` is how many workers one client address may hold at once; below 1, all but one of
    // the pool's (at least one). One account holds one fewer (at least one), so that another
    // account or an anonymous caller at its address still finds a worker.
    explicit FairWorkers(QThreadPool* pool, int perClient = 0);

    // Runs `job` on a worker once it is the turn of `account` at `address` (an empty account: the
    // address's anonymous callers).
    void submit(const QByteArray& address, const QByteArray& account, std::function<void()> job);
    void submit(const QByteArray& address, std::function<void()> job) { submit(address, {}, std::move(job)); }

    // How many workers one client address may hold at once.
    int perClient() const { return perClient_; }
    // How many workers one account may hold at once.
    int perAccount() const { return perAccount_; }

private:
    struct Client {
        QByteArray address;
        std::deque<std::function<void()>> waiting;
        int running = 0;
        bool inTurn = false; // in `turns_`
        bool held = false;   // in its address's `held`
    };
    struct Address {
        int running = 0;
        // Clients with work that wait for their address's share to come free.
        std::deque<QByteArray> held;
    };
    // Starts the jobs whose turn has come while workers are free; called with the lock held.
    void dispatch();
    void finished(const QByteArray& key);
    // Puts a client with waiting work and a free share in the line of turns; lock held.
    void queueTurn(const QByteArray& key, Client& client);

    QThreadPool* pool_;
    int capacity_;
    int perClient_;
    int perAccount_;
    QMutex mutex_;
    QHash<QByteArray, Client> clients_;
    QHash<QByteArray, Address> addresses_;
    std::deque<QByteArray> turns_;
    int running_ = 0;
};

} // namespace gateway
