#include "FairWorkers.h"

#include <QMutexLocker>
#include <QThreadPool>

namespace gateway {

FairWorkers::FairWorkers(QThreadPool* pool, int perClient)
    : pool_(pool), capacity_(qMax(1, pool->maxThreadCount())),
      perClient_(perClient > 0 ? qMin(perClient, capacity_) : qMax(1, capacity_ - 1)), perAccount_(qMax(1, perClient_ - 1))
{
}

void FairWorkers::submit(const QByteArray& address, const QByteArray& account, std::function<void()> job)
{
    // The address never holds a zero byte, so no account can pose as another address's caller.
    const QByteArray key = account.isEmpty() ? address : address + '\0' + account;
    QMutexLocker lock(&mutex_);
    Client& c = clients_[key];
    c.address = address;
    c.waiting.push_back(std::move(job));
    queueTurn(key, c);
    dispatch();
}

void FairWorkers::queueTurn(const QByteArray& key, Client& client)
{
    if (client.inTurn || client.held || client.waiting.empty())
        return;
    if (client.running >= (key.contains('\0') ? perAccount_ : perClient_))
        return;
    Address& address = addresses_[client.address];
    if (address.running >= perClient_) {
        client.held = true;
        address.held.push_back(key);
        return;
    }
    client.inTurn = true;
    turns_.push_back(key);
}

void FairWorkers::dispatch()
{
    while (running_ < capacity_ && !turns_.empty()) {
        const QByteArray key = turns_.front();
        turns_.pop_front();
        Client& c = clients_[key];
        c.inTurn = false;
        Address& address = addresses_[c.address];
        // Its address may have used up its share since the client was put in line.
        if (address.running >= perClient_) {
            queueTurn(key, c);
            continue;
        }
        std::function<void()> job = std::move(c.waiting.front());
        c.waiting.pop_front();
        ++c.running;
        ++address.running;
        ++running_;
        // Back in line behind the others, so each client's next request waits for their turns.
        queueTurn(key, c);
        pool_->start([self = shared_from_this(), key, job = std::move(job)]() {
            job();
            self->finished(key);
        });
    }
}

void FairWorkers::finished(const QByteArray& key)
{
    QMutexLocker lock(&mutex_);
    const auto it = clients_.find(key);
    if (it != clients_.end()) {
        const QByteArray addressKey = it->address;
        --it->running;
        const auto at = addresses_.find(addressKey);
        if (at != addresses_.end()) {
            --at->running;
            // The address has room again: its waiting clients go back in line, in the order they came.
            std::deque<QByteArray> held = std::move(at->held);
            at->held.clear();
            for (const QByteArray& other : held) {
                const auto o = clients_.find(other);
                if (o != clients_.end()) {
                    o->held = false;
                    queueTurn(other, *o);
                }
            }
        }
        if (it->running == 0 && it->waiting.empty())
            clients_.erase(it);
        else
            queueTurn(key, *it);
        const auto left = addresses_.find(addressKey);
        if (left != addresses_.end() && left->running == 0 && left->held.empty())
            addresses_.erase(left);
    }
    --running_;
    dispatch();
}

} // namespace gateway
