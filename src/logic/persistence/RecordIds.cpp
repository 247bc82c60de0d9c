#include "logic/persistence/RecordIds.h"

#include "core/Clock.h"

QString RecordIds::freshMillisId(const QSet<QString>& taken)
{
    for (qint64 millis = Clock::nowMillis();; ++millis) {
        const QString id = QString::number(millis);
        if (!taken.contains(id))
            return id;
    }
}
