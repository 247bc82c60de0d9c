#pragma once

#include <QString>
#include <QStringList>

// Which preference-backed stores were last read only in part. While any was, the
// cloud upload of the local snapshot is refused, so unreadable data never replace
// the cloud copy.
class PersistenceHealth {
public:
    static void report(const QString& storeName, bool complete);
    static bool hasPartialRead();
    static QStringList partialStores(); // sorted
    static void resetForTests();
};
