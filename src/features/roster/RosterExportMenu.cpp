/*
 * Offers the roster's exports and its backup as sheets of tiles and carries out the one chosen.
 * Both sheets go through openTiles(), which turns the picked tile into an action word, and
 * handleIo() maps that word to the matching export, preview or import. An import is not stored
 * straight away: showImportDialog() first asks whether to merge or replace, then hands the result
 * to the caller's Store. The sheets and dialogs outlive the call that opened them, so their
 * routines hold the screen in a QPointer and check it before going on.
 */
#include "features/roster/RosterExportMenu.h"

#include "core/AppIcon.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/roster/TeamExportService.h"
#include "logic/roster/TeamImport.h"
#include "logic/roster/TeamRosterContent.h"
#include "logic/roster/TeamRosterPdf.h"
#include "widgets/AlertDialog.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/StatsImagePreview.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

// The leading FF is the alpha. These values are read with QColor::fromRgba(), so without it a
// colour would be fully transparent.
constexpr QRgb kGreen700 = 0xFF388E3C;
constexpr QRgb kRed700 = 0xFFD32F2F;
constexpr QRgb kPurple600 = 0xFF8E24AA;
constexpr QRgb kBlueGrey700 = 0xFF455A64;
constexpr QRgb kBlue700 = 0xFF1976D2;
constexpr QRgb kInk = 0xFF263238;

// The roster's own notices: the same bar, the same red for a failure.
void notify(QWidget* screen, const QString& text, bool error = false)
{
    RosterScreen::showSnack(screen, text, error);
}

// The tile's picture: the icon in its colour on a rounded square of the same
// colour at 12 %.
QIcon tileIcon(AppIconKind kind, QRgb rgb)
{
    const QColor color = QColor::fromRgba(rgb);
    // Drawn at double size for sharp screens: 76 pixels at a ratio of 2 show as 38. The 36 pixel
    // icon is centred by a margin of (76 - 36) / 2 = 20.
    QPixmap pixmap(76, 76);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = color;
    tint.setAlphaF(0.12);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, 76, 76), 18, 18);
    p.fillPath(square, tint);
    AppIcon::paint(p, QRectF(20, 20, 36, 36), kind, color);
    // The painter has to let go of the pixmap before it is changed and copied into the icon. The
    // ratio is set last, so the coordinates above count in real pixels.
    p.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

// One choice: the word handleIo() compares against and what the sheet shows for it. A word that
// handleIo() does not know does nothing, without any notice.
struct Tile {
    QString action;
    ChoiceSheet::Entry entry;
};

// Splits the tiles into two lists of equal order, because the sheet answers with an index. In the
// backup sheet, index 1 leads to actions.at(1), which is "import_json". Nothing runs when no tile
// was chosen or the screen is gone.
ChoiceSheet* openTiles(QWidget* screen, const QString& caption, const QString& line, const std::vector<Tile>& tiles,
    std::function<void(const QString&)> run)
{
    std::vector<ChoiceSheet::Entry> entries;
    QStringList actions;
    for (const Tile& tile : tiles) {
        entries.push_back(tile.entry);
        actions << tile.action;
    }
    const QPointer<QWidget> guard(screen);
    // The sheet closes first; the action runs once it is gone.
    auto* sheet = new ChoiceSheet(caption, line, entries,
        [guard, actions, run = std::move(run)](std::optional<int> chosen) {
            if (guard && chosen)
                run(actions.at(*chosen));
        },
        screen);
    sheet->openSheet();
    return sheet;
}

// Reports a file the save dialog was given: success only when it was written.
void reportSaved(QWidget* screen, const FileSaveOutcome& outcome, const QString& success)
{
    // Taken without the screen, since a file dialog has run in the meantime and the screen may
    // have been closed during it.
    const AppLocalizations& t = AppLocale::texts();
    switch (outcome.status) {
    case FileSaveOutcome::Status::saved:
        // An empty text means that success is not announced; the PDF export uses this. A failure
        // is reported either way.
        if (!success.isEmpty())
            notify(screen, success);
        break;
    case FileSaveOutcome::Status::dismissed:
        break;
    case FileSaveOutcome::Status::failed:
        notify(screen, t.teamError(outcome.error), true);
        break;
    }
}

} // namespace

// The routine keeps its own copy of the team, so the export shows the roster as it was when the
// sheet opened. No Store is passed on, as none of these three actions changes the team.
ChoiceSheet* RosterExportMenu::openExportSheet(QWidget* screen, const TeamProfile& team)
{
    const AppLocalizations& t = AppLocale::textsOf(screen);
    const std::vector<Tile> tiles {
        { QStringLiteral("export_excel"),
            { t.teamExportExcelTitle(), t.teamExportExcelSubtitle(), tileIcon(AppIconKind::table, kGreen700),
                QStringLiteral("rosterExportExcel") } },
        { QStringLiteral("export_pdf"),
            { t.teamExportPdfTitle(), t.teamExportPdfSubtitle(), tileIcon(AppIconKind::pdf, kRed700),
                QStringLiteral("rosterExportPdf") } },
        { QStringLiteral("export_image"),
            { t.teamExportImageTitle(), t.teamExportImageSubtitle(), tileIcon(AppIconKind::camera, kPurple600),
                QStringLiteral("rosterExportImage") } },
    };
    const QPointer<QWidget> guard(screen);
    return openTiles(screen, t.teamExportSheetTitle(), QString(), tiles, [guard, team](const QString& action) {
        if (guard)
            handleIo(guard, action, team, {});
    });
}

ChoiceSheet* RosterExportMenu::openBackupSheet(QWidget* screen, const TeamProfile& team, Store store)
{
    const AppLocalizations& t = AppLocale::textsOf(screen);
    const std::vector<Tile> tiles {
        { QStringLiteral("export_json"),
            { t.teamBackupExportTitle(), t.teamBackupExportSubtitle(), tileIcon(AppIconKind::download, kBlueGrey700),
                QStringLiteral("rosterExportJson") } },
        { QStringLiteral("import_json"),
            { t.teamBackupImportTitle(), t.teamBackupImportSubtitle(), tileIcon(AppIconKind::history, kBlue700),
                QStringLiteral("rosterImportJson") } },
    };
    const QPointer<QWidget> guard(screen);
    // The team file carries the certificates (health data, often of minors): say so
    // before it is shared.
    const bool certificates = std::any_of(team.players.begin(), team.players.end(),
        [](const TeamPlayer& p) { return p.medCertB64 && !p.medCertB64->isEmpty(); });
    // The note appears as soon as one player has certificate content; an attached but empty string
    // does not count.
    return openTiles(screen, t.teamBackupSheetTitle(), certificates ? t.teamBackupHealthNote() : QString(), tiles, [guard, team, store](const QString& action) {
        if (guard)
            handleIo(guard, action, team, store);
    });
}

// Runs one action and turns whatever it throws into a notice, so callers need not catch anything
// for a failed export or import.
void RosterExportMenu::handleIo(QWidget* screen, const QString& action, const TeamProfile& team, const Store& store)
{
    // The exports and the import may keep a dialog open for a while, so what follows them uses
    // this guard instead of the bare pointer.
    const QPointer<QWidget> guard(screen);
    try {
        if (action == QLatin1String("export_json")) {
            const FileSaveOutcome outcome = TeamExportService::exportJson(team, screen);
            reportSaved(guard, outcome, AppLocale::texts().teamJsonExported());
        } else if (action == QLatin1String("export_excel")) {
            const FileSaveOutcome outcome = TeamExportService::exportExcel(team, screen);
            reportSaved(guard, outcome, AppLocale::texts().teamExcelExported());
        } else if (action == QLatin1String("export_pdf")) {
            reportSaved(guard, TeamRosterPdf::exportAndShare(team, screen), QString());
        } else if (action == QLatin1String("export_image")) {
            const AppLocalizations& t = AppLocale::textsOf(screen);
            StatsImagePreview::open(screen, std::make_shared<TeamRosterContent>(team, t),
                QStringLiteral("VolleyKELM_Rosa"), t.teamShareSubject(team.teamName));
        } else if (action == QLatin1String("import_json")) {
            const std::optional<TeamProfile> imported = TeamExportService::importJson(screen);
            // A dismissed dialog, or a roster closed meanwhile, ends the import silently.
            if (!imported || !guard || !store)
                return;
            // Nothing has been stored up to here; the choice in this dialog decides whether and
            // how the file is used.
            showImportDialog(guard, team, *imported, store);
        }
    } catch (const TeamFileError&) {
        notify(guard, AppLocale::texts().teamInvalidRosterFile(), true);
    } catch (const std::exception& error) {
        notify(guard, AppLocale::texts().teamError(QString::fromUtf8(error.what())), true);
    }
}

// Asks how to use an imported team and returns at once with the open dialog. The counts and names
// in the question come from the file, not from the current team.
AlertDialog* RosterExportMenu::showImportDialog(
    QWidget* screen, const TeamProfile& current, const TeamProfile& imported, Store store)
{
    const AppLocalizations& t = AppLocale::textsOf(screen);
    const int count = int(imported.players.size());
    const QString body = imported.teamName.isEmpty() ? t.teamImportBodyUnnamed(count)
                                                     : t.teamImportBodyNamed(imported.teamName, count);
    auto* dialog = new AlertDialog(t.teamImportDialogTitle(), body, screen);
    dialog->setObjectName(QStringLiteral("rosterImportDialog"));
    // Cancel has no routine, so the current team stays as it is.
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
        nullptr);
    const QPointer<QWidget> guard(screen);
    // Both teams and the Store are captured by value: the routine runs after handleIo() has
    // returned, and the imported team is a local variable there.
    QPushButton* merge = dialog->addButton(t.teamImportAddMissing(), AlertDialog::ButtonStyle::text,
        [guard, current, imported, store] {
            if (!guard)
                return;
            // The player ids of the other teams are gathered at the click, not when the dialog
            // opens, and passed along so that the merge can take them into account.
            const TeamImport::Merged merged
                = TeamImport::merge(current, imported, TeamImport::playerIdsOfOtherTeams(current.id));
            // Success is announced only when the Store reports it as saved; for other results
            // nothing is shown here. The number is that of the players added, not the size of the
            // team.
            if (store(merged.team) == WriteResult::saved)
                notify(guard, AppLocale::texts().teamImportAdded(merged.added));
        });
    merge->setObjectName(QStringLiteral("rosterImportMerge"));
    QPushButton* replace = dialog->addButton(t.teamImportReplaceAll(), AlertDialog::ButtonStyle::filled,
        [guard, current, imported, store] {
            if (!guard)
                return;
            const auto replaced
                = TeamImport::replace(current, imported, TeamImport::playerIdsOfOtherTeams(current.id));
            // A replacement can be refused. The notice for an invalid file is then shown and the
            // Store is not called, so the current team is kept.
            if (!replaced) {
                notify(guard, AppLocale::texts().teamInvalidRosterFile(), true);
                return;
            }
            // Counts the players of the resulting team, which is what was stored, rather than
            // those in the file.
            if (store(*replaced) == WriteResult::saved)
                notify(guard, AppLocale::texts().teamImportReplaced(int(replaced->players.size())));
        },
        QColor::fromRgba(kInk));
    replace->setObjectName(QStringLiteral("rosterImportReplace"));
    dialog->open();
    return dialog;
}
