#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>

// Hands a page's counting to a worker thread and its answer back to the page: the
// stored matches are read there (KeptMatchRead), so neither the interface's thread
// nor its connection is used, and a page that closes meanwhile stops the work.
class StoredMatchWalk {
public:
    // Runs `work` on a worker thread and hands its answer to `done` on the thread of
    // `context`, unless `context` is destroyed first: the answer is then dropped and
    // `stop` set, so the work can end early. `work` must not throw.
    template <class T>
    static void answer(QObject* context, std::function<T(const std::atomic_bool& stop)> work,
        std::function<void(T)> done);
};

template <class T>
void StoredMatchWalk::answer(QObject* context, std::function<T(const std::atomic_bool&)> work,
    std::function<void(T)> done)
{
    auto stop = std::make_shared<std::atomic_bool>(false);
    // Owned by the context: it goes with it, and its connection with it.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QObject::destroyed, [stop] { stop->store(true); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        T result = watcher->future().takeResult();
        watcher->deleteLater();
        done(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), stop] { return work(*stop); }));
}
