#include "logic/persistence/PersistenceHealth.h"

#include <QSet>
#include <algorithm>

namespace {
QSet<QString>& partial()
{
    static QSet<QString> names;
    return names;
}
} // namespace

void PersistenceHealth::report(const QString& storeName, bool complete)
{
    if (complete)
        partial().remove(storeName);
    else
        partial().insert(storeName);
}

bool PersistenceHealth::hasPartialRead()
{
    return !partial().isEmpty();
}

QStringList PersistenceHealth::partialStores()
{
    QStringList names(partial().begin(), partial().end());
    std::sort(names.begin(), names.end());
    return names;
}

void PersistenceHealth::resetForTests()
{
    partial().clear();
}
