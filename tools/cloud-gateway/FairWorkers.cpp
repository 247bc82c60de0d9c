#include "FairWorkers.h"

#include <QMutexLocker>
#include <QThreadPool>

namespace gateway {

FairWorkers::FairWorkers(QThreadPool* pool, int perClient)
    : pool_(pool), capacity_(qMax(1, pool->maxThreadCount())),
      perClient_(perClient > 0 ? qMin(perClient, capacity_) : qMax(1, capacity_ - 1))
{
}

void FairWorkers::submit(const QByteArray& client, std::function<void()> job)
{
    QMutexLocker lock(&mutex_);
    Client& c = clients_[client];
    c.waiting.push_back(std::move(job));
    queueTurn(client, c);
    dispatch();
}

void FairWorkers::queueTurn(const QByteArray& key, Client& client)
{
    if (!client.inTurn && !client.waiting.empty() && client.running < perClient_) {
        client.inTurn = true;
        turns_.push_back(key);
    }
}

void FairWorkers::dispatch()
{
    while (running_ < capacity_ && !turns_.empty()) {
        const QByteArray key = turns_.front();
        turns_.pop_front();
        Client& c = clients_[key];
        c.inTurn = false;
        std::function<void()> job = std::move(c.waiting.front());
        c.waiting.pop_front();
        ++c.running;
        ++running_;
        // Back in line behind the others, so each client's next request waits for their turns.
        queueTurn(key, c);
        pool_->start([self = shared_from_this(), key, job = std::move(job)]() {
            job();
            self->finished(key);
        });
    }
}

void FairWorkers::finished(const QByteArray& client)
{
    QMutexLocker lock(&mutex_);
    const auto it = clients_.find(client);
    if (it != clients_.end()) {
        --it->running;
        if (it->running == 0 && it->waiting.empty())
            clients_.erase(it);
        else
            queueTurn(client, *it);
    }
    --running_;
    dispatch();
}

} // namespace gateway
