/*
 * Keeps one process-wide set of store names behind a mutex: a partial read adds the name and a
 * later complete one takes it out, so only each store's latest report counts.
 */
#include "logic/persistence/PersistenceHealth.h"

#include <QSet>
#include <algorithm>
#include <mutex>

namespace {
QSet<QString>& partial()
{
    static QSet<QString> names;
    return names;
}

// Stores are read on workers too.
std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

void PersistenceHealth::report(const QString& storeName, bool complete)
{
    std::lock_guard lock(guard());
    if (complete)
        partial().remove(storeName);
    else
        partial().insert(storeName);
}

bool PersistenceHealth::hasPartialRead()
{
    std::lock_guard lock(guard());
    return !partial().isEmpty();
}

QStringList PersistenceHealth::partialStores()
{
    std::lock_guard lock(guard());
    // A set has no fixed order, so the copied names are sorted before they go out.
    QStringList names(partial().begin(), partial().end());
    std::sort(names.begin(), names.end());
    return names;
}

void PersistenceHealth::resetForTests()
{
    std::lock_guard lock(guard());
    partial().clear();
}
