#include "logic/players/StoredMatchWalk.h"

#include "logic/persistence/StoredMatchStream.h"

#include <QDebug>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <exception>
#include <vector>

namespace {

// Rows decoded side by side before they are handed on in their order: enough to
// keep every core busy, few enough that memory stays small at any archive size.
constexpr qsizetype kBatchChars = 16 * 1024 * 1024;

int batchRows() { return std::max(4, QThread::idealThreadCount() * 2); }

struct Pending {
    qint64 id = 0;
    QByteArray text;
    std::optional<Match> match;
    QString problem;
};

} // namespace

StoredMatchWalk::Result StoredMatchWalk::run(const QString& databasePath, const Which& which,
    const std::function<void(const Match&)>& visit, const std::atomic_bool& stop)
{
    Result result;
    std::vector<Pending> batch;
    qsizetype batchChars = 0;
    const int rowsPerBatch = batchRows();

    const auto flush = [&] {
        QtConcurrent::blockingMap(batch, [](Pending& row) {
            try {
                Match match = Match::fromJsonText(row.text);
                match.id = row.id;
                row.match = std::move(match);
            } catch (const std::exception& e) {
                row.problem = QString::fromUtf8(e.what());
            }
            row.text = QByteArray();
        });
        for (Pending& row : batch) {
            if (!row.match) {
                ++result.unreadable;
                qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(row.id).arg(row.problem);
                continue;
            }
            const Match& match = *row.match;
            if (which.teamId && match.teamId != *which.teamId)
                continue;
            if (which.playedOnly && match.isPlanned())
                continue;
            ++result.matches;
            visit(match);
        }
        batch.clear();
        batchChars = 0;
    };

    try {
        const StoredMatchStream::Outcome outcome = StoredMatchStream::forEach(
            databasePath, which.teamId,
            [&](const StoredMatchStream::Row& row) {
                if (stop.load())
                    return false;
                batch.push_back(Pending { row.id, QByteArray(row.text.data(), qsizetype(row.text.size())) });
                batchChars += qsizetype(row.text.size());
                if (int(batch.size()) >= rowsPerBatch || batchChars >= kBatchChars)
                    flush();
                return true;
            },
            &result.error);
        if (outcome == StoredMatchStream::Outcome::Done && !stop.load()) {
            flush();
            result.outcome = Result::Outcome::done;
        } else {
            result.outcome = outcome == StoredMatchStream::Outcome::Failed ? Result::Outcome::failed
                                                                           : Result::Outcome::stopped;
        }
    } catch (const std::exception& e) {
        // Out of memory or a figure that cannot be counted: the page reads the old way.
        result.outcome = Result::Outcome::failed;
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}
