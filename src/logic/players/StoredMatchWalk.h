#pragma once

#include "models/Match.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The stored matches decoded in list order (newest first) on a worker thread, a few
// at a time, and handed one by one to what folds them into a page's figures: a
// club's thousands of long matches are never held at once, and neither the
// interface's thread nor its connection is used.
//
// The rows chosen, their order and the rows skipped are those of the match store's
// whole reads: a row that does not decode is logged and skipped, the others are
// still walked.
class StoredMatchWalk {
public:
    struct Which {
        std::optional<QString> teamId; // only that team's matches, by their decoded team
        bool playedOnly = false;       // without planned fixtures
    };

    struct Result {
        enum class Outcome { done, stopped, failed };
        Outcome outcome = Outcome::failed;
        QString error;      // why the file could not be read
        int unreadable = 0; // rows skipped because they do not decode
        int matches = 0;    // matches handed on

        bool done() const { return outcome == Outcome::done; }
    };

    // Walks on the calling thread; `stop` ends the walk early (a page that closed).
    static Result run(const QString& databasePath, const Which& which, const std::function<void(const Match&)>& visit,
        const std::atomic_bool& stop);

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
