#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

namespace gateway {

// Counts events per key over a sliding window of time: sign-ups per client address, mails per
// client address and per recipient. Safe to call from every worker at once.
class RateWindows {
public:
    struct Rule {
        QByteArray key;
        int allowance = 0; // events the window holds; 0 or less: no limit
        int windowSecs = 0;
    };

    // Takes a place under every rule when each has room and answers 0; otherwise takes none and
    // answers the seconds until the fullest rule has room again.
    qint64 take(const QList<Rule>& rules, qint64 now);

private:
    struct Times {
        int windowSecs = 0;
        QList<qint64> at; // oldest first
    };
    static void dropOld(Times& times, qint64 now);

    QMutex mutex_;
    QHash<QByteArray, Times> times_;
};

} // namespace gateway
