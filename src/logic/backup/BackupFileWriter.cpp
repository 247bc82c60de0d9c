#include "logic/backup/BackupFileWriter.h"

#include "core/JsonSkim.h"
#include "logic/backup/BackupMatchText.h"
#include "logic/backup/BackupService.h"
#include "logic/persistence/StoredMatchStream.h"
#include "models/MatchTextWriter.h"

#include <QDebug>
#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>
#include <exception>

namespace {

// The file's head up to its match list, which the document always starts with.
constexpr QByteArrayView kHead = "{\n  \"version\": 8,\n  \"matches\": []";
// The matches go to the device in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;
// A match in the file: an entry of the list under the document's "matches".
constexpr int kMatchDepth = 2;

// A write to `device` failed: the disk being full is told apart.
[[noreturn]] void writeFailed(const QIODevice& device, const std::string& what)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    throw BackupFileFault(file && file->error() == QFileDevice::ResourceError ? BackupFileFault::Kind::diskFull
                                                                             : BackupFileFault::Kind::failed,
                          what + device.errorString().toStdString());
}

class Writing {
public:
    Writing(const BackupFileWriter::Plan& plan, QIODevice& device, const JsonProgress& progress)
        : plan_(plan), device_(device), progress_(progress), rest_(BackupService::fileBytes(plan.document))
    {
        if (!rest_.startsWith(kHead))
            throw std::logic_error("the backup document does not start with its version and matches");
        chunk_.reserve(kChunk + kChunk / 2);
        chunk_.append(rest_.constData(), kHead.size() - 1);
    }

    BackupFileWriter::Written run()
    {
        if (plan_.matches)
            fromMemory();
        else
            fromStore();
        chunk_.append(written_.matches == 0 ? QByteArrayView("]") : QByteArrayView("\n  ]"));
        chunk_.append(rest_.constData() + kHead.size(), rest_.size() - kHead.size());
        flush();
        return written_;
    }

private:
    void fromStore()
    {
        QString error;
        const std::optional<qint64> total = StoredMatchStream::count(plan_.databasePath, &error);
        if (!total)
            throw std::runtime_error("the matches cannot be read: " + error.toStdString());
        qint64 seen = 0;
        std::exception_ptr stopped;
        const auto outcome = StoredMatchStream::forEach(plan_.databasePath, std::nullopt,
                                                        [&](const StoredMatchStream::Row& row) {
            try {
                advance(double(seen++) / double(std::max<qint64>(*total, 1)));
                if (plan_.teamMarker.isEmpty()
                    || row.text.find(std::string_view(plan_.teamMarker.constData(), size_t(plan_.teamMarker.size())))
                        != std::string_view::npos)
                    add(row.text, row.id);
                return true;
            } catch (...) {
                stopped = std::current_exception();
                return false;
            }
        }, &error);
        if (stopped)
            std::rethrow_exception(stopped);
        if (outcome == StoredMatchStream::Outcome::Failed)
            throw std::runtime_error("the matches cannot be read: " + error.toStdString());
    }

    void fromMemory()
    {
        const std::vector<Match>& matches = *plan_.matches;
        for (size_t i = 0; i < matches.size(); ++i) {
            advance(double(i) / double(matches.size()));
            const QByteArray text = MatchTextWriter::write(matches[i]);
            add(std::string_view(text.constData(), size_t(text.size())), matches[i].id);
        }
    }

    void advance(double done)
    {
        if (progress_ && !progress_(done))
            throw JsonReadCancelled();
    }

    void add(std::string_view text, std::optional<qint64> id)
    {
        const qsizetype mark = chunk_.size();
        chunk_.append(written_.matches == 0 ? QByteArrayView("\n    ") : QByteArrayView(",\n    "));
        const qsizetype start = chunk_.size();
        std::optional<BackupMatchText::Facts> facts
            = BackupMatchText::append(text, id, kMatchDepth, plan_.maxMatchDepth, chunk_);
        if (!facts)
            facts = rewritten(text, id);
        if (!facts || (plan_.keeps && !plan_.keeps(facts->teamId))) {
            chunk_.truncate(mark);
            return;
        }
        ++written_.matches;
        if (plan_.maxMatchBytes > 0 && chunk_.size() - start > plan_.maxMatchBytes)
            throw BackupTooLarge(BackupTooLarge::Cap::match, "a match would take more than " + std::to_string(plan_.maxMatchBytes) + " bytes");
        if (plan_.maxMatchBytes > 0)
            checkValues(chunk_.constData() + start, chunk_.constData() + chunk_.size());
        if (plan_.maxMatches > 0 && written_.matches > plan_.maxMatches)
            throw BackupTooLarge(BackupTooLarge::Cap::matches, "the backup would hold more than " + std::to_string(plan_.maxMatches) + " matches");
        // What is written, this match, the list's end and the rest of the document.
        const qint64 size = written_.bytes + chunk_.size() + 4 + (rest_.size() - kHead.size());
        if (plan_.maxBytes > 0 && size > plan_.maxBytes)
            throw BackupTooLarge(BackupTooLarge::Cap::file, "the backup would be larger than " + std::to_string(plan_.maxBytes) + " bytes");
        if (chunk_.size() >= kChunk)
            flush();
    }

    // The import counts a match's values as well as its bytes: a match denser than it
    // reads would make the file one it refuses.
    void checkValues(const char* from, const char* to) const
    {
        JsonSkim skim(plan_.maxMatchDepth, BackupService::kMaxMatchValues);
        try {
            skim.feed(from, to);
        } catch (const JsonFormatError& error) {
            throw BackupTooLarge(BackupTooLarge::Cap::match, std::string("a match would not be read back: ") + error.what());
        }
    }

    // A text the copy cannot vouch for is read as the archive reads it and written
    // as the match writer writes it; one that cannot be read stays out, as it stays
    // out of every list.
    std::optional<BackupMatchText::Facts> rewritten(std::string_view text, std::optional<qint64> id)
    {
        try {
            Match match = Match::fromJsonText(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            match.id = id;
            const QByteArray again = MatchTextWriter::write(match);
            std::optional<BackupMatchText::Facts> facts = BackupMatchText::append(
                std::string_view(again.constData(), size_t(again.size())), id, kMatchDepth, plan_.maxMatchDepth, chunk_);
            if (facts)
                return facts;
            qWarning().noquote() << QStringLiteral("Backup: partita %1 non scrivibile").arg(id.value_or(0));
        } catch (const std::exception& error) {
            qWarning().noquote()
                << QStringLiteral("Backup: partita %1 illeggibile: %2").arg(id.value_or(0)).arg(QString::fromUtf8(error.what()));
        }
        ++written_.unreadable;
        return std::nullopt;
    }

    void flush()
    {
        if (device_.write(chunk_) != chunk_.size())
            writeFailed(device_, "the file could not be written: ");
        written_.bytes += chunk_.size();
        chunk_.truncate(0);  // keeps its room for the next piece
    }

    const BackupFileWriter::Plan& plan_;
    QIODevice& device_;
    const JsonProgress& progress_;
    const QByteArray rest_;
    QByteArray chunk_;
    BackupFileWriter::Written written_;
};

} // namespace

BackupFileWriter::Written BackupFileWriter::write(const Plan& plan, QIODevice& device, const JsonProgress& progress)
{
    return Writing(plan, device, progress).run();
}

BackupFileWriter::Written BackupFileWriter::writeFile(const Plan& plan, const QString& path,
                                                      const JsonProgress& progress)
{
    // Until commit the bytes go to a temporary file beside `path`; a file object
    // that is destroyed uncommitted (a throw below) removes it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw BackupFileFault(file.error() == QFileDevice::ResourceError ? BackupFileFault::Kind::diskFull
                                                                         : BackupFileFault::Kind::noAccess,
                              "the file cannot be created: " + file.errorString().toStdString());
    const Written written = write(plan, file, progress);
    if (progress && !progress(1.0))
        throw JsonReadCancelled();
    if (!file.commit())
        writeFailed(file, "the file could not be saved: ");
    return written;
}
