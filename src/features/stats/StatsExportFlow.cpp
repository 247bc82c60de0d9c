/*
 * Leads the user from the export button to a workbook, an image or a PDF. openSelector() offers
 * the formats; the image path then goes through startImageExport() and askExtras() to openImage(),
 * while exportPdf() builds and saves the document in one blocking call. Each export takes its data
 * from source(). Sheets answer later and the PDF build lets events run, so the screen may be gone
 * by then: the callbacks check guarded pointers, and exportPdf() works from locals once it has
 * begun.
 */
#include "features/stats/StatsExportFlow.h"

#include "features/stats/StatsExportIcons.h"
#include "widgets/ChoiceSheet.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "l10n/AppLocale.h"
#include "logic/exports/StatsImageLayout.h"
#include "logic/exports/StatsPdfExport.h"
#include "platform/FileDialogs.h"
#include "widgets/BusySpinner.h"
#include "widgets/NoticeHost.h"
#include "widgets/StatsImagePreview.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

// One exporter for the whole process, created on first use and empty until setWorkbookExport()
// fills it.
StatsExportFlow::WorkbookExport& workbookExport()
{
    static StatsExportFlow::WorkbookExport exporter;
    return exporter;
}

// The modal "Generating PDF…" box: a spinner and the text; neither a tap outside
// nor Esc closes it, only the export that opened it.
class PdfProgressDialog : public QDialog {
public:
    // The style sheet selects by object name, so the white rounded background applies to the box
    // and not to its children.
    PdfProgressDialog(const QString& text, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("statsPdfProgress"));
        setModal(true);
        setStyleSheet(QStringLiteral("#statsPdfProgress { background: white; border-radius: 12px; }"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(0);
        auto* spinner = new BusySpinner(28, 3, this);
        row->addWidget(spinner);
        row->addSpacing(20);
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px;"));
        row->addWidget(label, 1);
    }

protected:
    // QDialog would reject itself on Esc, so the key is swallowed here; other keys keep their
    // usual handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!closing_)
            event->ignore();
    }

public:
    // The flag is set first because closeEvent() refuses a close event until then, and done() can
    // send one.
    void finish()
    {
        closing_ = true;
        done(QDialog::Accepted);
    }

private:
    bool closing_ = false;
};

// The host is a guarded pointer because a long export can outlive it; the message is then dropped.
void notify(const QPointer<NoticeHost>& host, const QString& text)
{
    if (!host)
        return;
    Notice notice;
    notice.text = text;
    host->show(std::move(notice));
}

} // namespace

// Passing an empty function removes the workbook entry from sheets opened afterwards.
void StatsExportFlow::setWorkbookExport(WorkbookExport exporter)
{
    workbookExport() = std::move(exporter);
}

bool StatsExportFlow::hasWorkbookExport()
{
    return bool(workbookExport());
}

StatsExportFlow::StatsExportFlow(StatsTableScreen* screen)
    : QObject(screen)
    , screen_(screen)
{
}

// Requires a living screen, so callers check screen_ first. Without an analysis panel under the
// screen, teamDefault keeps the value StatsExportSource starts with.
StatsExportSource StatsExportFlow::source() const
{
    Q_ASSERT(screen_);
    const StatsTableScreen& screen = *screen_;
    StatsExportSource source { screen.match() };
    source.setNumbers = screen.setNumbers();
    source.title = screen.options().title;
    source.captainNumber = screen.captainNumber();
    source.myTeamIsHome = screen.resolvedSide();
    source.matchCount = screen.options().matchCount;
    source.setCount = screen.options().setCount;
    // The same default targets the screen's panel shows.
    if (const auto* host = screen.findChild<AnalysisPanelHost*>())
        source.teamDefault = host->state().teamDefault;
    return source;
}

void StatsExportFlow::openSheet(ChoiceSheet* sheet)
{
    // One sheet at a time; the one answering now is already closing.
    if (sheet_ && sheet_->isVisible())
        sheet_->reject();
    sheet_ = sheet;
    sheet->openSheet();
}

// Does nothing while a sheet or the PDF progress box is visible. Entries and actions are filled in
// the same order, because the chosen index picks the action: with a workbook exporter 0 is the
// workbook, 1 the PDF and 2 the image; without one 0 is the PDF and 1 the image. Add to both lists
// together.
void StatsExportFlow::openSelector()
{
    if (!screen_ || (sheet_ && sheet_->isVisible()) || (progress_ && progress_->isVisible()))
        return;
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    std::vector<ChoiceSheet::Entry> entries;
    std::vector<std::function<void()>> actions;
    // The callbacks hold a guarded pointer instead of this, since the flow is destroyed with its
    // screen.
    const QPointer<StatsExportFlow> self(this);
    if (hasWorkbookExport()) {
        entries.push_back({ t.statsExportExcel(), t.statsExportExcelHint(), StatsExportIcons::grid(),
            QStringLiteral("statsExportWorkbook") });
        actions.emplace_back([self] {
            if (self && self->screen_ && workbookExport())
                workbookExport()(*self->screen_);
        });
    }
    entries.push_back(
        { t.statsExportPdf(), t.statsExportPdfHint(), StatsExportIcons::pdf(), QStringLiteral("statsExportPdf") });
    actions.emplace_back([self] {
        if (self)
            self->exportPdf();
    });
    entries.push_back({ t.statsExportImage(), t.statsExportImageHint(), StatsExportIcons::image(),
        QStringLiteral("statsExportImage") });
    actions.emplace_back([self] {
        if (self)
            self->startImageExport();
    });
    openSheet(new ChoiceSheet(
        t.statsExport(), QString(), entries,
        [actions](std::optional<int> chosen) {
            // The list of actions is captured by value, as the local one is gone when the answer
            // arrives. No choice means the sheet was dismissed.
            if (chosen)
                actions.at(size_t(*chosen))();
        },
        screen_));
}

void StatsExportFlow::startImageExport()
{
    if (!screen_)
        return;
    const std::vector<int> sets = source().setsWithActions();
    // With no set to choose from, the questions are skipped and the whole match opens with the
    // extras.
    if (sets.empty()) {
        openImage(std::nullopt, true);
        return;
    }
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    std::vector<ChoiceSheet::Entry> entries;
    entries.push_back(
        { t.statsTotalMatch(), t.statsTotalTableHint(), StatsExportIcons::table(), QStringLiteral("imageScopeMatch") });
    for (int set : sets) {
        entries.push_back({ t.statsSetN(set), t.statsSetTableHint(), StatsExportIcons::table(),
            QStringLiteral("imageScopeSet%1").arg(set) });
    }
    const QPointer<StatsExportFlow> self(this);
    openSheet(new ChoiceSheet(
        t.statsExportImageTitle(), t.statsExportImageChoose(), entries,
        [self, sets](std::optional<int> chosen) {
            if (!self || !self->screen_ || !chosen)
                return;
            // Entry 0 is the whole match and entry n is sets[n - 1]. With sets 1 and 3, choice 2
            // reads sets.at(1) and gives set 3.
            self->askExtras(*chosen == 0 ? std::nullopt : std::optional<int>(sets.at(size_t(*chosen - 1))));
        },
        screen_));
}

void StatsExportFlow::askExtras(std::optional<int> set)
{
    if (!screen_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    // The order matters: the callback takes index 1 as "with extras".
    std::vector<ChoiceSheet::Entry> entries {
        { t.statsOnlyTable(), t.statsOnlyTableHint(), StatsExportIcons::table(), QStringLiteral("imageTableOnly") },
        { t.statsWithExtras(), set ? t.statsWithExtrasSetHint() : t.statsWithExtrasTotalHint(),
            StatsExportIcons::insights(), QStringLiteral("imageWithExtras") },
    };
    const QPointer<StatsExportFlow> self(this);
    openSheet(new ChoiceSheet(
        StatsExportSource::scopeLabel(set, t), QString(), entries,
        [self, set](std::optional<int> chosen) {
            // A screen closed meanwhile cancels the export.
            if (self && self->screen_ && chosen)
                self->openImage(set, *chosen == 1);
        },
        screen_));
}

// An empty set means the whole match. The layout, file name and title come from one snapshot, so
// they agree with each other. Returns null when the screen is gone.
StatsImagePreview* StatsExportFlow::openImage(std::optional<int> set, bool withExtras)
{
    if (!screen_)
        return nullptr;
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    const StatsExportSource snapshot = source();
    auto layout = std::make_shared<StatsImageLayout>(snapshot, StatsImageLayout::Scope { set, withExtras }, t,
        AppLocale::texts());
    return StatsImagePreview::open(
        screen_, std::move(layout), snapshot.imageFileName(set, withExtras, t), snapshot.imageTitle(set, t));
}

void StatsExportFlow::exportPdf()
{
    // The build below processes events, so a second call could arrive while the first is still
    // running; the visible progress box blocks it.
    if (!screen_ || (progress_ && progress_->isVisible()))
        return;
    // The screen (and this flow with it) may close while the document is built:
    // from here on only what is held below is used.
    const QPointer<NoticeHost> host = NoticeHost::of(screen_);
    const QPointer<QWidget> window = screen_->window();
    // Documents speak the application's language, not the screen's.
    const AppLocalizations& t = AppLocale::texts();
    const StatsExportSource snapshot = source();

    // The export keeps the dialog's handle and closes it on every path: nothing
    // else could close it.
    const QPointer<PdfProgressDialog> dialog = new PdfProgressDialog(t.statsGeneratingPdf(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    progress_ = dialog.data();
    dialog->open();
    // Lets the box appear before the build occupies this thread. User input is held back, so
    // clicks cannot start anything in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The callback ignores its two numbers and only processes events, which keeps the spinner
    // turning. Timers and other events do run here, so members must not be touched after this
    // call.
    const StatsPdfExport::Result result = StatsPdfExport::build(snapshot, t, StatsPdfExport::captureAtExportRatio,
        [](int, int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    // The box is a child of the window and may have been deleted with it. It is closed before the
    // result is handled, so it does not stay up behind the save dialog.
    if (dialog)
        dialog->finish();
    if (!result.bytes) {
        notify(host, t.statsPdfExportFailed(result.error));
        return;
    }
    FileDialogs* dialogs = FileDialogs::instance();
    // Without a file dialog the finished bytes have nowhere to go, so the user gets a failure
    // notice.
    if (!dialogs) {
        notify(host, t.statsPdfExportFailed(QStringLiteral("no file dialog")));
        return;
    }
    const FileSaveOutcome outcome = dialogs->saveFile(
        window, t.statsSavePdf(), snapshot.pdfFileName(t), QStringLiteral("PDF (*.pdf)"), *result.bytes);
    // An outcome that is neither saved nor failed ends without a notice. A failure without an
    // error text shows the path instead.
    if (outcome.status == FileSaveOutcome::Status::saved)
        notify(host, t.statsPdfExported());
    else if (outcome.status == FileSaveOutcome::Status::failed)
        notify(host, t.statsPdfExportFailed(outcome.error.isEmpty() ? outcome.path : outcome.error));
}
