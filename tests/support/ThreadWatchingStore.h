#pragma once

#include "platform/PreferenceStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <atomic>

// The real preference file, counting the reads of some keys that the interface's
// thread makes while it is watched: a store that a screen should read on a worker.
class ThreadWatchingStore : public JsonFilePreferenceStore {
public:
    ThreadWatchingStore(QString path, QStringList keys)
        : JsonFilePreferenceStore(std::move(path))
        , keys_(std::move(keys))
    {
    }

    void watch(bool on) { watching_ = on; }
    int readsOnWindowThread() const { return readsOnWindowThread_; }

protected:
    std::optional<Json> stored(const QString& key) const override
    {
        if (watching_ && keys_.contains(key) && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++readsOnWindowThread_;
        return JsonFilePreferenceStore::stored(key);
    }

private:
    const QStringList keys_;
    std::atomic_bool watching_ = false;
    mutable std::atomic_int readsOnWindowThread_ = 0;
};
