/*
 * Moves matches between the store and files, and sorts the ways such a move can end into silence,
 * a notice or a problem message. The screen arrives as a raw pointer, and a guarded pointer taken
 * before the dialog tells afterwards whether it can still be used. Exports report failure by
 * throwing, while the import hands back a status. The options sheet remembers a match id, loads
 * the full match once a format is chosen, and passes it to one of the two helper exports.
 */
#include "features/archive/ArchiveMatchFiles.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/exports/ExportService.h"
#include "logic/exports/ImportExportService.h"
#include "logic/persistence/DatabaseManager.h"
#include "widgets/AppFeedback.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/NoticeHost.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <stdexcept>

namespace {

constexpr QRgb kMatchFileIcon = 0xFF263238;
constexpr QRgb kWorkbookIcon = 0xFFE8862B;
constexpr auto kFileSavedDuration = std::chrono::milliseconds(5000);

// Three endings are kept apart: an exception becomes a problem message, an empty path means no
// file was written and stays silent, and a path is shown in a notice.
void exportMatchFile(QWidget* screen, const Match& match)
{
    const QPointer<QWidget> self(screen);
    std::optional<QString> path;
    try {
        path = ImportExportService::exportMatch(match, screen);
    } catch (const std::exception& e) {
        // The screen may have gone while the dialog was open, so a failure is tested for it just
        // as a success is.
        if (self)
            AppFeedback::problem(self, AppLocale::textsOf(self).archLoadError(QString::fromUtf8(e.what())));
        return;
    }
    if (!self || !path)
        return;
    // Without a notice host the file is still written, but nothing is said about it.
    if (NoticeHost* host = NoticeHost::of(self)) {
        Notice notice;
        notice.text = AppLocale::textsOf(self).archFileSaved(*path);
        notice.duration = kFileSavedDuration;
        host->hideCurrent();
        host->show(std::move(notice));
    }
}

void exportWorkbook(QWidget* screen, const Match& match)
{
    // The notice area is taken before the save dialog: the screen may go meanwhile.
    const QPointer<NoticeHost> host = NoticeHost::of(screen);
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // The success text is fetched while the screen is certainly there, so showing it later needs
    // nothing from the screen.
    const QString done = t.archExcelExported();
    try {
        // False means that no workbook was written and ends silently; failures arrive as
        // exceptions below.
        if (!ExportService::exportMatchToExcel(match, std::nullopt, screen))
            return;
        if (host) {
            Notice notice;
            notice.text = done;
            host->hideCurrent();
            host->show(std::move(notice));
        }
    } catch (const std::exception& e) {
        if (host) {
            Notice notice;
            notice.text = t.archExcelError(QString::fromUtf8(e.what()));
            notice.duration = AppFeedback::kLongDuration;
            host->hideCurrent();
            host->show(std::move(notice));
        }
    }
}

} // namespace

void ArchiveMatchFiles::exportAll(QWidget* screen)
{
    const std::vector<Match> matches = DatabaseManager::getMatchesOfActiveTeam();
    // A team without matches is answered here, before the export is started.
    if (matches.empty()) {
        AppFeedback::info(screen, AppLocale::textsOf(screen).archNoMatchesToExport());
        return;
    }
    const QPointer<QWidget> self(screen);
    try {
        // The result is dropped on purpose: unlike exportSelected, this export says nothing when
        // it succeeds.
        static_cast<void>(ImportExportService::exportMatches(matches, screen));
    } catch (const std::exception& e) {
        if (self)
            AppFeedback::problem(self, AppLocale::textsOf(self).archLoadError(QString::fromUtf8(e.what())));
    }
}

void ArchiveMatchFiles::exportSelected(QWidget* screen, const std::vector<Match>& matches)
{
    if (matches.empty())
        return;
    const QPointer<QWidget> self(screen);
    // The count is that of the matches handed in, so three selected matches are told as 3.
    const QString done = AppLocale::textsOf(screen).archExportedCount(int(matches.size()));
    try {
        // A dismissed dialog exported nothing and says nothing.
        if (ImportExportService::exportMatches(matches, screen) && self)
            AppFeedback::info(self, done);
    } catch (const std::exception& e) {
        if (self)
            AppFeedback::problem(self, AppLocale::textsOf(self).archLoadError(QString::fromUtf8(e.what())));
    }
}

void ArchiveMatchFiles::importFile(QWidget* screen, const std::function<void()>& imported)
{
    const QPointer<QWidget> self(screen);
    const MatchImportResult result = ImportExportService::importMatches(screen);
    // From here until `imported` runs, the raw `screen` pointer may be used.
    if (!self)
        return;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // Every status except `imported` returns inside the switch, so the code below it deals with a
    // file that was read.
    switch (result.status) {
    case MatchImportResult::Status::dismissed:
        // Nothing was chosen, so nothing was looked for.
        return;
    case MatchImportResult::Status::refused:
        AppFeedback::problem(screen, t.dataBlockedReadOnly());
        return;
    case MatchImportResult::Status::failed:
        if (result.refusal == MatchImportResult::Refusal::tooLarge) {
            // The limit is told in whole units of 1024 * 1024 bytes: a limit of 20971520 bytes
            // would be shown as 20.
            AppFeedback::problem(screen, t.archFileTooLarge(int(ImportExportService::kMaxFileBytes / (1024 * 1024))));
            return;
        }
        if (result.refusal == MatchImportResult::Refusal::tooManyMatches) {
            AppFeedback::problem(screen, t.archFileTooManyMatches(int(ImportExportService::kMaxMatches)));
            return;
        }
        // Not JSON, cut off or nested past any match: a malformed file, which the
        // calendar's import calls by the same words. "No matches" is for a file that
        // was read and held none.
        AppFeedback::problem(screen, t.calImportInvalid());
        return;
    case MatchImportResult::Status::imported:
        break;
    }
    // With nothing imported the callback is skipped, so the list is not read again for no change.
    if (result.imported < 1) {
        AppFeedback::info(screen, t.archNoMatchesInFile());
        return;
    }
    if (imported)
        imported();
    // The callback is foreign code that may close the screen, hence the second test and the texts
    // fetched anew.
    if (self)
        AppFeedback::info(self, AppLocale::textsOf(self).archImported(result.imported));
}

void ArchiveMatchFiles::showExportOptions(QWidget* screen, const MatchSummary& match)
{
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // The id is copied because the summary belongs to the caller and may be replaced while the
    // sheet is open.
    const qint64 id = match.id;
    // The position is the meaning: the callback takes index 0 as the match file and the other as
    // the workbook, so a change of order here has to be made there too.
    std::vector<ChoiceSheet::Entry> entries{
        {t.archExportJson(), t.archExportJsonSub(),
         AppIcon::icon(AppIconKind::save, QColor::fromRgba(kMatchFileIcon), 26), QStringLiteral("share-match-file")},
        {t.archExportExcel(), t.archExportExcelSub(),
         AppIcon::icon(AppIconKind::table, QColor::fromRgba(kWorkbookIcon), 26), QStringLiteral("share-workbook")},
    };
    const QPointer<QWidget> self(screen);
    auto* sheet = new ChoiceSheet(
        t.archExportTitle(match.ourTeamName, match.opponentName), QString(), entries,
        [self, id](std::optional<int> chosen) {
            if (!self || !chosen)
                return;
            QString error;
            // Loading waits for the choice, so the export holds what the store has at that moment.
            const std::optional<Match> loaded = DatabaseManager::loadMatch(id, &error);
            if (!loaded) {
                AppFeedback::problem(self, AppLocale::textsOf(self).archLoadError(error));
                return;
            }
            if (*chosen == 0)
                exportMatchFile(self, *loaded);
            else
                exportWorkbook(self, *loaded);
        },
        screen);
    sheet->setObjectName(QStringLiteral("share-sheet"));
    sheet->openSheet();
}
