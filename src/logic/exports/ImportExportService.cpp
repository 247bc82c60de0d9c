#include "logic/exports/ImportExportService.h"

#include "core/JsonCaps.h"

#include "l10n/AppLocale.h"
#include "logic/exports/ExportService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/setup/SetupSetRules.h"
#include "logic/video/VideoLinks.h"
#include "platform/ConsoleLog.h"
#include "platform/FileDialogs.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString kFilter = QStringLiteral("JSON (*.json)");

// Each character outside A-Z, a-z, 0-9 and "_" becomes one "_", so the name
// cannot leave the folder the user picks.
QString filePart(const QString& text)
{
    QString out;
    for (char32_t c : text.toUcs4()) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out += keep ? QChar(char16_t(c)) : QChar(u'_');
    }
    return out;
}

// The match as it may leave this device: no local video path.
Json shareableJson(const Match& match)
{
    if (match.videoUrl == ExportService::shareableVideoLink(match.videoUrl))
        return match.toJson();
    Match copy = match;
    copy.videoUrl.reset();
    return copy.toJson();
}

std::optional<QString> save(const QByteArray& bytes, const QString& name, QWidget* parent)
{
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw std::runtime_error("no file dialog is available");
    const FileSaveOutcome outcome
        = dialogs->saveFile(parent, AppLocale::texts().dataSaveAsJson(), name, kFilter, bytes);
    if (outcome.status == FileSaveOutcome::Status::failed)
        throw std::runtime_error("the file could not be written");
    if (!outcome.saved())
        return std::nullopt;
    return outcome.path;
}

MatchImportResult failure(const QString& error,
                          MatchImportResult::Refusal refusal = MatchImportResult::Refusal::unreadable)
{
    ConsoleLog::write(QStringLiteral("Errore importazione: ") + error);
    MatchImportResult result;
    result.status = MatchImportResult::Status::failed;
    result.error = error;
    result.refusal = refusal;
    return result;
}

MatchImportResult tooLarge()
{
    return failure(QStringLiteral("the file is larger than 10 MiB"), MatchImportResult::Refusal::tooLarge);
}

bool writesRefused()
{
    return DemoMode::active() || ReadOnlyMode::blocksWrites();
}

MatchImportResult refused()
{
    MatchImportResult result;
    result.status = MatchImportResult::Status::refused;
    return result;
}

} // namespace

QByteArray ImportExportService::matchFileBytes(const Match& match)
{
    return json::dump(shareableJson(match)).toUtf8();
}

QString ImportExportService::matchFileName(const Match& match)
{
    return QStringLiteral("Partita_") + filePart(match.ourTeamName) + QStringLiteral("_vs_")
        + filePart(match.opponentName) + QStringLiteral(".json");
}

QByteArray ImportExportService::matchesFileBytes(const std::vector<Match>& matches)
{
    Json all = Json::array();
    for (const Match& match : matches)
        all.push_back(shareableJson(match));
    return json::dump(all, 2).toUtf8();
}

QString ImportExportService::matchesFileName(size_t count)
{
    return QStringLiteral("VolleyKELM_") + QString::number(count) + QStringLiteral("_Partite.json");
}

std::optional<QString> ImportExportService::exportMatch(const Match& match, QWidget* parent)
{
    return save(matchFileBytes(match), matchFileName(match), parent);
}

std::optional<QString> ImportExportService::exportMatches(const std::vector<Match>& matches, QWidget* parent)
{
    return save(matchesFileBytes(matches), matchesFileName(matches.size()), parent);
}

Match ImportExportService::asImported(Match match)
{
    match.id.reset();
    match.uid = Match::newUid();
    match.teamId.reset();
    match.eventId.reset();
    // Only links the video screen would play from the service itself; a local path
    // or any other server from someone else's file is dropped.
    const bool webLink = match.videoUrl
        && (match.videoUrl->startsWith(QLatin1String("https://")) || match.videoUrl->startsWith(QLatin1String("http://")));
    if (!webLink || !isYouTubeUrl(match.videoUrl))
        match.videoUrl.reset();
    // The live page closes a set by writing its row, and moves on only to sets that have
    // one: a match without any would stay in its first set for good. It gets the rows a
    // match set up here starts with.
    if (match.sets.empty())
        match.sets = SetupSetRules::buildSets(std::vector<SetupRow>(SetupSetRules::kAlwaysKeptRows));
    return match;
}

MatchImportResult ImportExportService::importMatches(QWidget* parent)
{
    if (writesRefused())
        return refused();
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        return failure(QStringLiteral("no file dialog is available"));
    const std::optional<QString> path = dialogs->openFile(parent, AppLocale::texts().archImport(), kFilter);
    if (!path)
        return {};
    return importFile(*path);
}

MatchImportResult ImportExportService::importFile(const QString& path)
{
    if (writesRefused())
        return refused();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("the file cannot be read"));
    if (file.size() > kMaxFileBytes)
        return tooLarge();
    // Read one byte past the cap: a file that grows while we read is refused too.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("the file cannot be read"));
    return importBytes(bytes);
}

MatchImportResult ImportExportService::importBytes(const QByteArray& utf8)
{
    if (writesRefused())
        return refused();
    if (utf8.size() > kMaxFileBytes)
        return tooLarge();
    JsonCaps caps{JsonLimits{kMaxFileBytes, kMaxDepth}, kMaxValues, {{"", kMaxMatches, "matches"}}};
    Json document;
    try {
        document = json::parseCapped(utf8, caps);
    } catch (const JsonFormatError& error) {
        // The count cap speaks of its list by the name given above.
        const bool tooMany = std::string(error.what()) == "the file holds more than " + std::to_string(kMaxMatches) + " matches";
        return failure(QString::fromUtf8(error.what()),
                       tooMany ? MatchImportResult::Refusal::tooManyMatches : MatchImportResult::Refusal::unreadable);
    }
    if (!document.is_array()) {
        Json one = Json::array();
        one.push_back(std::move(document));
        document = std::move(one);
    }

    MatchImportResult result;
    result.status = MatchImportResult::Status::imported;
    std::vector<Match> readable;
    for (size_t i = 0; i < document.size(); ++i) {
        try {
            if (!document[i].is_object())
                throw JsonFormatError("the element is not a match object");
            readable.push_back(asImported(Match::fromJson(document[i])));
        } catch (const std::exception& error) {
            ++result.skipped;
            ConsoleLog::write(QStringLiteral("Errore su una partita: [%1] %2").arg(i).arg(QString::fromUtf8(error.what())));
        }
    }
    document = Json();
    // One transaction for the whole file: a commit per match made a file of many
    // small matches take minutes. Only what the store really took is counted.
    const WriteResult written = DatabaseManager::insertMatches(readable, {}, {}, true);
    if (written == WriteResult::saved) {
        result.imported = int(std::count_if(readable.begin(), readable.end(), [](const Match& m) { return m.id.has_value(); }));
        result.skipped += int(readable.size()) - result.imported;
    } else {
        result.skipped += int(readable.size());
        ConsoleLog::write(written == WriteResult::refused ? QStringLiteral("Errore importazione: the store refused the matches")
                                                          : QStringLiteral("Errore importazione: the matches could not be stored"));
    }
    return result;
}
