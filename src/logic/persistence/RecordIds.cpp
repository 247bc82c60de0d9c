/*
 * Counts up from the clock's reading until the text is free: at 1000 with "1000" and "1001" taken,
 * the id is "1002". The caller adds it to its set.
 */
#include "logic/persistence/RecordIds.h"

#include "core/Clock.h"

namespace {

QString firstFree(qint64 from, const QSet<QString>& taken)
{
    for (qint64 value = from;; ++value) {
        const QString id = QString::number(value);
        if (!taken.contains(id))
            return id;
    }
}

} // namespace

QString RecordIds::freshMillisId(const QSet<QString>& taken)
{
    return firstFree(Clock::nowMillis(), taken);
}

QString RecordIds::freshMicrosId(const QSet<QString>& taken)
{
    return firstFree(Clock::nowMicros(), taken);
}
