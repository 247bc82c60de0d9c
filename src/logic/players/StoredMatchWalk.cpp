#include "logic/players/StoredMatchWalk.h"

#include "logic/persistence/StoredMatchStream.h"

#include <QDebug>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <deque>
#include <exception>
#include <vector>

namespace {

// Rows being decoded side by side while the next ones are read: enough to keep
// every core busy, few enough that memory stays small at any archive size.
int rowsInFlight() { return std::max(4, QThread::idealThreadCount() * 2); }

struct Decoded {
    qint64 id = 0;
    std::optional<Match> match;
    QString problem;
};

Decoded decode(qint64 id, const QByteArray& text)
{
    Decoded out { id, std::nullopt, {} };
    try {
        Match match = Match::fromJsonText(text);
        match.id = id;
        out.match = std::move(match);
    } catch (const std::exception& e) {
        out.problem = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace

StoredMatchWalk::Result StoredMatchWalk::run(const QString& databasePath, const Which& which,
    const std::function<void(const Match&)>& visit, const std::atomic_bool& stop)
{
    Result result;
    // In list order; the oldest is handed on first, whichever finishes first.
    std::deque<QFuture<Decoded>> inFlight;
    const size_t limit = size_t(rowsInFlight());

    const auto handOnOldest = [&] {
        // Waiting on a decode nobody started yet runs it here.
        Decoded decoded = inFlight.front().takeResult();
        inFlight.pop_front();
        if (!decoded.match) {
            ++result.unreadable;
            qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(decoded.id).arg(decoded.problem);
            return;
        }
        const Match& match = *decoded.match;
        if (which.teamId && match.teamId != *which.teamId)
            return;
        if (which.playedOnly && match.isPlanned())
            return;
        ++result.matches;
        visit(match);
    };
    const auto drop = [&] {
        for (QFuture<Decoded>& pending : inFlight)
            pending.waitForFinished();
        inFlight.clear();
    };

    try {
        const StoredMatchStream::Outcome outcome = StoredMatchStream::forEach(
            databasePath, which.teamId,
            [&](const StoredMatchStream::Row& row) {
                if (stop.load())
                    return false;
                inFlight.push_back(QtConcurrent::run(decode, row.id,
                    QByteArray(row.text.data(), qsizetype(row.text.size()))));
                if (inFlight.size() >= limit)
                    handOnOldest();
                return true;
            },
            &result.error);
        if (outcome == StoredMatchStream::Outcome::Done && !stop.load()) {
            while (!inFlight.empty())
                handOnOldest();
            result.outcome = Result::Outcome::done;
        } else {
            drop();
            result.outcome = outcome == StoredMatchStream::Outcome::Failed ? Result::Outcome::failed
                                                                           : Result::Outcome::stopped;
        }
    } catch (const std::exception& e) {
        // Out of memory, say: the page reads the old way.
        drop();
        result.outcome = Result::Outcome::failed;
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}
