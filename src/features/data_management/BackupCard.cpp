/*
 * Shows two buttons that save a backup file and restore one, and runs each as a chain of steps
 * alternating between the interface thread and a private worker pool. Slow steps go through
 * inWorker, which shares a Reading with the worker for progress, cancelling and failure, then
 * hands it to a callback on the card. An export goes from exportBackup through exportScope to
 * exportDone; an import goes from importBackup through readingDone, restore and apply to
 * committed. reading_ and committing_ keep these chains from overlapping. A restore can be
 * cancelled until apply starts the commit, which then finishes without the card.
 */
#include "features/data_management/BackupCard.h"

#include "features/data_management/BackupRestoreDialog.h"
#include "features/data_management/BackupScopeSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupService.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/ConsoleLog.h"
#include "platform/PreferenceStore.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/SessionGate.h"
#include "core/AppIcon.h"
#include "widgets/NoticeHost.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Without a host above the context the notice is dropped silently, so nothing may depend on its
// having been seen.
void notify(const QWidget* context, Notice notice)
{
    if (NoticeHost* host = NoticeHost::of(context))
        host->show(std::move(notice));
}

// Both buttons are created with an empty text; retranslate fills it in, so their labels follow the
// language.
QPushButton* outlinedButton(const QIcon& icon, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(icon, text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1.5px solid #263238; border-radius: 10px;"
                                         " color: #263238; background: white; font-weight: 600; padding: 0 10px; }"
                                         "QPushButton:hover { background: #F5F7F8; }"));
    return button;
}

} // namespace

// Builds the widgets without any text and calls retranslate last, because that writes to all four
// text holders and needs them to exist.
BackupCard::BackupCard(std::function<void()> onImported, QWidget* parent)
    : QWidget(parent), onImported_(std::move(onImported))
{
    setObjectName(QStringLiteral("backup-card"));
    // A QWidget subclass does not paint a style sheet's background or border by itself; this
    // attribute makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object, so the labels and buttons inside do not inherit the card's
    // border and background.
    setStyleSheet(QStringLiteral("QWidget#backup-card { background: white; border: 1px solid #E0E6EA;"
                                 " border-radius: 14px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::devices, QColor(0x26, 0x32, 0x38), 20));
    title_ = new QLabel(this);
    title_->setStyleSheet(QStringLiteral("color: #263238; font-size: 12px; font-weight: 800; letter-spacing: 1px;"));
    header->addWidget(icon);
    header->addWidget(title_, 1);
    column->addLayout(header);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("backup-hint"));
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 13px;"));
    column->addWidget(hint_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    const QColor ink(0x26, 0x32, 0x38);
    export_ = outlinedButton(AppIcon::icon(AppIconKind::arrowUpward, ink, 18), QString(), this);
    export_->setObjectName(QStringLiteral("backup-export"));
    import_ = outlinedButton(AppIcon::icon(AppIconKind::arrowDownward, ink, 18), QString(), this);
    import_->setObjectName(QStringLiteral("backup-import"));
    buttons->addWidget(export_, 1);
    buttons->addWidget(import_, 1);
    column->addLayout(buttons);
    connect(export_, &QPushButton::clicked, this, &BackupCard::exportBackup);
    connect(import_, &QPushButton::clicked, this, &BackupCard::importBackup);
    retranslate();
}

// Qt sends LanguageChange to widgets when a translator is installed or removed. Only the card's
// own texts are set again; reading_ and committing_ are left alone.
void BackupCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BackupCard::retranslate()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    title_->setText(t.dataBackupHeader());
    // The limit of two is the one exportBackup uses, so the hint for several teams goes with the
    // sheet that asks which of them to save.
    hint_->setText(TeamsService::loadAll().size() < 2 ? t.dataBackupHintSingle() : t.dataBackupHintMulti());
    export_->setText(t.dataExportBackup());
    import_->setText(t.dataImportBackup());
}

// Leaves out each count that is zero and starts with ": " so the result can be put straight behind
// a sentence. With two teams, no matches and 30 events it gives the team part, " · " and the event
// part; with nothing to count it is empty, and no stray colon remains.
QString BackupCard::summaryOf(const std::optional<BackupPreview>& preview, const AppLocalizations& t)
{
    if (!preview)
        return QString();
    QStringList parts;
    if (!preview->teamNames.isEmpty())
        parts << t.dataTeamCount(int(preview->teamNames.size()));
    if (preview->matchCount > 0)
        parts << t.dataMatchCount(preview->matchCount);
    if (preview->eventCount > 0)
        parts << t.dataEventCount(preview->eventCount);
    if (preview->sheetCount > 0)
        parts << t.dataSheetCount(preview->sheetCount);
    if (preview->exerciseCount > 0)
        parts << t.dataExerciseCount(preview->exerciseCount);
    return parts.isEmpty() ? QString() : QStringLiteral(": ") + parts.join(QStringLiteral(" · "));
}

// Builds the text from the inside out: the counts above zero are joined by commas, wrapped as the
// imported list, and that is wrapped once more when items were skipped. With 12 matches, 3 events
// and 2 skipped, the list names matches and events and the outer text adds the 2. When nothing
// came in but items were skipped, the "nothing imported" text is wrapped the same way.
QString BackupCard::resultText(const BackupResult& r, const AppLocalizations& t)
{
    // The matches are in, the rest waits for the next start: never call that "Imported".
    if (r.preferencesPending)
        return t.dataRestorePreferencesPending();
    QStringList parts;
    if (r.matches > 0)
        parts << t.dataMatchCount(r.matches);
    if (r.events > 0)
        parts << t.dataEventCount(r.events);
    if (r.teams > 0)
        parts << t.dataTeamCount(r.teams);
    if (r.sheets > 0)
        parts << t.dataSheetCount(r.sheets);
    if (r.exercises > 0)
        parts << t.dataExerciseCount(r.exercises);
    const QString text = parts.isEmpty() ? t.dataNothingImported() : t.dataImportedList(parts.join(QStringLiteral(", ")));
    if (r.skipped == 1)
        return t.dataImportSkippedOne(text);
    if (r.skipped > 1)
        return t.dataImportSkippedMany(text, r.skipped);
    return text;
}

// With no team or one there is nothing to choose, so everything is exported at once; nullopt
// stands for all teams. Otherwise the sheet's answer has two levels: an empty outer optional means
// no choice was made and ends the export quietly, while a chosen scope is passed on.
void BackupCard::exportBackup()
{
    const QList<TeamProfile> teams = TeamsService::loadAll();
    if (teams.size() < 2) {
        exportScope(std::nullopt);
        return;
    }
    // The answer comes later, possibly after the card was destroyed, hence the guarded pointer.
    const QPointer<BackupCard> self(this);
    auto* sheet = new BackupScopeSheet(teams, [self](std::optional<BackupScopeSheet::Scope> chosen) {
        if (self && chosen)
            self->exportScope(*chosen);
    }, this);
    sheet->openSheet();
}

// Prepares the job on the interface thread, since that step is given the window, and only then
// moves the writing to the worker. Each way out after the first check ends in exportDone, except a
// card destroyed meanwhile.
void BackupCard::exportScope(const std::optional<QString>& teamId)
{
    // Checked here rather than in exportBackup, because other work may have started while the
    // scope sheet was open.
    if (reading_ || committing_)
        return;
    std::shared_ptr<const BackupService::ExportJob> job;
    try {
        // No job and no exception means the export was called off; the empty Exporting is then
        // told as cancelled.
        std::optional<BackupService::ExportJob> prepared = BackupService::prepareExport(teamId, window());
        if (!prepared) {
            exportDone(Exporting{});
            return;
        }
        // std::function needs a closure it can copy, so the job is held by a shared pointer, which
        // also keeps it alive until the worker is done.
        job = std::make_shared<const BackupService::ExportJob>(std::move(*prepared));
    } catch (const BackupTooLarge& error) {
        exportDone(Exporting{std::nullopt, error.cap(), QString::fromUtf8(error.what())});
        return;
    } catch (const std::exception& error) {
        exportDone(Exporting{std::nullopt, std::nullopt, QString::fromUtf8(error.what())});
        return;
    }
    // The file is written on the worker; a cancel or a failure leaves no file behind.
    auto exporting = std::make_shared<Exporting>();
    // The worker alone fills `exporting`, and the card reads it only after the work has finished,
    // so it needs no lock.
    inWorker([job, exporting](Reading& reading) {
        // The cancellation is caught here and not left to inWorker, which would skip the callback;
        // this way exportDone still runs and tells the user that nothing was saved. The specific
        // faults are caught before std::exception so that their cap or kind is kept.
        try {
            exporting->result = BackupService::writeExport(*job, [&reading](double done) {
                // The fraction becomes a whole percentage, so 0.426 is shown as 42. Returning
                // false asks the writer to stop.
                reading.percent = int(done * 100);
                return !reading.cancel;
            });
        } catch (const JsonReadCancelled&) {
            // No result: told as a save that did not happen.
        } catch (const BackupTooLarge& error) {
            exporting->tooLarge = error.cap();
            exporting->failure = QString::fromUtf8(error.what());
        } catch (const BackupFileFault& error) {
            exporting->fileFault = error.kind();
            exporting->failure = QString::fromUtf8(error.what());
        } catch (const std::exception& error) {
            exporting->failure = QString::fromUtf8(error.what());
        }
    }, [exporting](BackupCard* card, const Reading&) { card->exportDone(*exporting); },
             AppLocale::textsOf(this).dataExportBackup());
}

// The order of the branches matters: a size or file fault also fills `failure`, so both are tested
// before the general failure, which would otherwise hide them. A file fault of kind `failed` is
// deliberately passed on to that general branch, where the details can be copied.
void BackupCard::exportDone(const Exporting& exporting)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    Notice notice;
    notice.duration = 6s;
    if (exporting.tooLarge) {
        ConsoleLog::write(QStringLiteral("Backup non esportato: ") + exporting.failure);
        // One match too large is no matter of size overall or of saving teams apart.
        notice.text = *exporting.tooLarge == BackupTooLarge::Cap::match
            ? t.dataBackupMatchTooLarge(int(BackupService::kMaxMatchBytes / (1024 * 1024)))
            : t.dataBackupTooLarge(int(BackupService::kMaxFileBytes / (1024 * 1024)));
        notice.duration = 12s;
    } else if (exporting.fileFault && *exporting.fileFault != BackupFileFault::Kind::failed) {
        // Where the file goes is the user's to change: told as such, with nothing to copy.
        ConsoleLog::write(QStringLiteral("Backup non esportato: ") + exporting.failure);
        notice.text = *exporting.fileFault == BackupFileFault::Kind::diskFull ? t.dataBackupDiskFull()
                                                                              : t.dataBackupNoAccess();
        notice.duration = 10s;
    } else if (!exporting.failure.isEmpty()) {
        // The button may be pressed long after this call, when `exporting` is gone, so the action
        // keeps its own copy of the text.
        const QString details = exporting.failure;
        ConsoleLog::write(QStringLiteral("Backup non esportato: ") + details);
        notice.text = t.dataBackupFailed();
        notice.duration = 10s;
        notice.actionLabel = t.dataCopyDetails();
        notice.onAction = [details] {
            QGuiApplication::clipboard()->setText(QStringLiteral("Backup: ") + details);
        };
    } else if (!exporting.result || !exporting.result->saved) {
        // Reached by an Exporting left empty, by a cancelled write and by a result that says it
        // was not saved.
        notice.text = t.dataBackupCancelled();
    } else {
        const BackupExportResult& result = *exporting.result;
        notice.text = t.dataBackupExported(summaryOf(result.preview, t));
        if (!result.guestTeamsLeftOut.isEmpty()) {
            notice.text += u'\n' + t.dataBackupExcludedGuests(result.guestTeamsLeftOut.join(QStringLiteral(", ")));
            notice.duration = 12s;
        }
    }
    notify(this, std::move(notice));
}

// Read-only mode is refused before the file picker opens, so nobody picks a file in vain. A picker
// closed without a path ends the import without a word.
void BackupCard::importBackup()
{
    if (ReadOnlyMode::active()) {
        AppFeedback::problem(this, SessionGate::readOnlyRefusal(this));
        return;
    }
    if (reading_ || committing_)
        return;
    const std::optional<QString> path = BackupService::pickFile(window());
    if (!path)
        return;
    readInWorker(*path);
}

// One pool serves all cards and is created at the first call. It does not belong to a card, so a
// commit under way is not tied to the card's lifetime.
QThreadPool* BackupCard::workers()
{
    static QThreadPool pool;
    return &pool;
}

// The worker shares ownership of the Reading, so the flag stays valid after the card is gone. A
// commit has no Reading and is not stopped by this.
BackupCard::~BackupCard()
{
    // A reading still under way has nobody to answer any more.
    if (reading_)
        reading_->cancel = true;
}

// Leaves either a preview or a failure in the Reading, or neither when the file yields nothing;
// readingDone tells these apart. A cancellation is not handled here but passes to inWorker.
void BackupCard::readInWorker(const QString& path)
{
    inWorker([path](Reading& reading) {
        try {
            std::optional<BackupPreview> preview = BackupService::previewFile(path, [&reading](double done) {
                reading.percent = int(done * 100);
                return !reading.cancel;
            });
            // Shared and const, because the restore dialog's callback and later the importer hold
            // the same document instead of copies.
            if (preview)
                reading.preview = std::make_shared<const BackupPreview>(std::move(*preview));
        } catch (const BackupUnreadable& error) {
            reading.failure = failureOf(error);
        }
    }, [](BackupCard* card, const Reading& reading) { card->readingDone(reading); });
}

// Callers must make sure that no other work is under way, as reading_ is simply replaced. `work`
// runs on a pool thread and may touch only the Reading and what it captured, never a widget;
// `done` runs on the card's thread.
void BackupCard::inWorker(std::function<void(Reading&)> work, std::function<void(BackupCard*, const Reading&)> done,
                          const QString& title)
{
    auto reading = std::make_shared<Reading>();
    // The pointer also serves as the identity of this piece of work: the callbacks below act only
    // while reading_ still equals their own `reading`.
    reading_ = reading;
    import_->setEnabled(false);
    export_->setEnabled(false);
    auto* watcher = new QFutureWatcher<void>(this);
    const QPointer<BackupCard> self(this);
    // Connected before setFuture, so that work finishing at once cannot slip past the handler.
    connect(watcher, &QFutureWatcher<void>::finished, this, [self, watcher, reading, done = std::move(done)] {
        watcher->deleteLater();
        // The hub may have closed meanwhile; then nobody is asked or told anything.
        if (!self || self->reading_ != reading)
            return;
        // Cleared before `done` is called, because `done` may start the next piece: apply calls
        // inWorker again for a calendar that changed.
        self->reading_.reset();
        self->import_->setEnabled(true);
        self->export_->setEnabled(true);
        // This close must not reach the dialog's dismiss handler: that would set `cancel`, and
        // apply would then drop a restore that had finished its work.
        if (self->progress_)
            self->progress_->accept();
        // `cancelled` is set only when the work really broke off. A request that came too late for
        // that still gets here with `cancel` set, which apply checks for itself.
        if (!reading->cancelled)
            done(self.data(), *reading);
    });
    watcher->setFuture(QtConcurrent::run(workers(), [work = std::move(work), reading] {
        try {
            work(*reading);
        } catch (const JsonReadCancelled&) {
            reading->cancelled = true;
        }
    }));
    // Work that ends at once shows no progress; a long one can be stopped.
    QTimer::singleShot(kProgressDelay, this, [self, reading, title] {
        if (self && self->reading_ == reading)
            self->showProgress(reading, title);
    });
}

void BackupCard::showProgress(const std::shared_ptr<Reading>& reading, const QString& title)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(title.isEmpty() ? t.dataImportBackup() : title, QString(), this);
    dialog->setObjectName(QStringLiteral("backup-reading"));
    auto* bar = new QProgressBar(dialog);
    bar->setObjectName(QStringLiteral("backup-reading-progress"));
    bar->setRange(0, 100);
    // The dialog was given an empty body text, so its label is hidden and leaves no gap above the
    // bar.
    if (auto* body = dialog->findChild<QLabel*>(QStringLiteral("alert-body")))
        body->hide();
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog->layout()))
        column->insertWidget(2, bar);
    // Cancelling only raises the flag. The worker notices it at its next progress call, and the
    // dialog has no part in ending the work.
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
                      [reading] { reading->cancel = true; });
    dialog->setOnDismiss([reading] { reading->cancel = true; });
    // The worker only stores a number and the interface fetches it ten times a second, so no
    // widget is touched from the pool. The timer belongs to the dialog and ends with it.
    auto* timer = new QTimer(dialog);
    connect(timer, &QTimer::timeout, bar, [bar, reading] { bar->setValue(reading->percent); });
    timer->start(100);
    progress_ = dialog;
    dialog->open();
}

// A failure is told, a missing preview is passed over in silence, and a preview opens the question
// of how to restore it.
void BackupCard::readingDone(const Reading& reading)
{
    if (reading.failure) {
        tellFailure(*reading.failure);
        return;
    }
    if (!reading.preview)
        return;
    const QPointer<BackupCard> self(this);
    // The callback holds its own share of the preview, since the Reading may be freed as soon as
    // this method returns while the dialog stays open.
    auto* dialog = new BackupRestoreDialog(*reading.preview,
                                           [self, preview = reading.preview](bool replaceMatches, bool replaceEvents) {
                                               if (self)
                                                   self->restore(preview, replaceMatches, replaceEvents);
                                           },
                                           this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Sorts by the exception's dynamic type, so it must be called while the exception is being
// handled. Unreadable files come first, then refusals that bring their own kind, and anything else
// counts as not stored.
BackupCard::Failure BackupCard::failureOf(const std::exception& error)
{
    using Kind = BackupImportError::Kind;
    if (const auto* unreadable = dynamic_cast<const BackupUnreadable*>(&error)) {
        switch (unreadable->reason()) {
        case BackupUnreadable::Reason::fileUnavailable:
            return {Kind::fileUnavailable, unreadable->text()};
        case BackupUnreadable::Reason::tooLargeForStore:
            return {Kind::tooLarge, unreadable->text()};
        case BackupUnreadable::Reason::content:
            break;
        }
        return {Kind::content, unreadable->text()};
    }
    if (const auto* refused = dynamic_cast<const BackupImportError*>(&error))
        return {refused->kind(), QString::fromUtf8(error.what())};
    // Anything else stopped the restore before it was committed: nothing was kept.
    return {Kind::notStored, QString::fromUtf8(error.what())};
}

// For a refusal the state is asked now, not when it happened: the account being held elsewhere is
// tested first because its text is more precise than the general read-only one.
QString BackupCard::failureText(BackupImportError::Kind kind, const AppLocalizations& t)
{
    using Kind = BackupImportError::Kind;
    switch (kind) {
    case Kind::content:
        return t.dataBackupUnreadable();
    case Kind::fileUnavailable:
        return t.dataBackupFileUnavailable();
    case Kind::refused:
        // The stores refuse team data while another device holds the account or a
        // followed team is active; a guided tour's demo data are no one's to restore into.
        if (ReadOnlyMode::accountElsewhere())
            return t.dataRestoreOtherDevice();
        if (ReadOnlyMode::active())
            return t.dataBlockedReadOnly();
        return t.dataRestoreFailed();
    case Kind::diskFull:
        return t.dataRestoreDiskFull();
    case Kind::tooLarge:
        return t.dataBackupTooLargeToRestore(int(JsonFilePreferenceStore::kMaxFileBytes / (1024 * 1024)));
    case Kind::notStored:
        break;
    }
    return t.dataRestoreFailed();
}

// Only an unreadable content is told in a floating notice of its own; the other kinds go through
// AppFeedback.
void BackupCard::tellFailure(const Failure& failure)
{
    ConsoleLog::write(QStringLiteral("Ripristino: ") + failure.detail);
    const QString text = failureText(failure.kind, AppLocale::textsOf(this));
    if (failure.kind != BackupImportError::Kind::content) {
        AppFeedback::info(this, text);
        return;
    }
    Notice notice;
    notice.text = text;
    notice.duration = 6s;
    notify(this, std::move(notice));
}

// Plans on the interface thread, then does the slow reading and writing on the worker. The
// importer is shared by every later step, so its state carries over from here to the commit.
void BackupCard::restore(const std::shared_ptr<const BackupPreview>& preview, bool replaceMatches, bool replaceEvents)
{
    // The dialog's answer can come after other work was started, so this is asked again.
    if (reading_ || committing_)
        return;
    BackupService::ImportOptions options;
    options.replaceMatches = replaceMatches;
    options.replaceEvents = replaceEvents;
    auto importer = std::make_shared<BackupImporter>(options);
    try {
        // The importer shares the document from here on and frees it on the worker.
        importer->plan(preview);
    } catch (const std::exception& error) {
        tellFailure(failureOf(error));
        return;
    }
    // The matches are read and written on the worker into a transaction that only
    // the last steps commit together with the preferences. The calendar is joined
    // there too: a club's tens of thousands of events take seconds.
    inWorker([importer](Reading& reading) {
        // The stored calendar is read before the matches are written and joined after them. That
        // leaves time for it to change, which is why apply asks whether it is outdated.
        try {
            importer->readCalendar();
            importer->writeMatches([&reading](double done) {
                reading.percent = int(done * 100);
                return !reading.cancel;
            });
            importer->joinCalendar();
        } catch (const JsonReadCancelled&) {
            // Passed on so that inWorker marks the work as cancelled; the handler below must not
            // report a cancellation as a failure.
            throw;
        } catch (const std::exception& error) {
            reading.failure = failureOf(error);
        }
    }, [importer](BackupCard* card, const Reading& reading) { card->apply(importer, reading); });
}

// Runs on the interface thread after each join and either stops, sends the calendar back to the
// worker or starts the commit. The matches are written by then but not yet committed, so leaving
// early keeps nothing.
void BackupCard::apply(const std::shared_ptr<BackupImporter>& importer, const Reading& reading, int joins)
{
    // Asked to stop after the last batch was written: nothing is committed either.
    if (reading.cancel)
        return;
    if (reading.failure) {
        tellFailure(*reading.failure);
        return;
    }
    // A calendar changed while it was joined is joined again on the worker, never
    // written over; one that keeps changing ends the restore with nothing kept.
    if (importer->calendarOutdated()) {
        // The first join is not counted in `joins`. With a limit of 3, calls with 0, 1 and 2 each
        // start another join and the call with 3 gives up, so the calendar is joined at most four
        // times.
        if (joins >= kCalendarJoins) {
            tellFailure({BackupImportError::Kind::notStored, QStringLiteral("the calendar kept changing during the restore")});
            return;
        }
        // Only the calendar is joined again; the matches already written stay in the open
        // transaction. This work reports no progress, and a cancel during it takes effect when
        // apply is entered again.
        inWorker([importer](Reading& again) {
            try {
                importer->joinCalendar();
            } catch (const std::exception& error) {
                again.failure = failureOf(error);
            }
        }, [importer, joins](BackupCard* card, const Reading& again) { card->apply(importer, again, joins + 1); });
        return;
    }
    // Comes only after the calendar was found current, and is the last step here whose failure
    // ends the restore before the commit starts.
    try {
        importer->prepare();
    } catch (const std::exception& error) {
        tellFailure(failureOf(error));
        return;
    }
    // The rest waits for the disk or handles the calendar's tens of megabytes: the
    // check that the preference file can hold the restore, the journal, the matches'
    // commit and the preferences' write run on the worker, which also frees what the
    // document held, so the interface stays free meanwhile, a refusal included. The
    // importer finishes even when the card is gone by then (a restore whose matches
    // are committed must have its preferences written too).
    committing_ = true;
    // reading_ is already cleared at this point, so committing_ and the disabled buttons are what
    // keep a second export or restore out until committed runs.
    import_->setEnabled(false);
    export_->setEnabled(false);
    const QPointer<BackupCard> self(this);
    (void)QtConcurrent::run(workers(), [importer] {
        // The matches go first and the preferences follow. The continuation is bound to qApp and
        // not to the card: bound to the card, it would be dropped with it and complete() would
        // never run.
        importer->commitMatches();
        importer->storePreferences();
    }).then(qApp, [self, importer] {
        std::optional<BackupResult> result;
        std::optional<Failure> failure;
        try {
            // Gives the result or throws the reason, so just one of `result` and `failure` is
            // filled. Settling is started but not waited for, so the user hears of the outcome
            // without that delay.
            result = importer->complete();
            // Folding the written matches into the file takes a while after a large restore.
            (void)QtConcurrent::run(workers(), [importer] { importer->settle(); }).then(qApp, [importer] { importer->settled(); });
        } catch (const std::exception& error) {
            failure = failureOf(error);
        }
        // With the card gone only the telling is left out; the restore itself has been completed
        // above.
        if (self)
            self->committed(result, failure);
    });
}

// Lifts the lock first, so the buttons work again whatever the outcome.
void BackupCard::committed(const std::optional<BackupResult>& result, const std::optional<Failure>& failure)
{
    committing_ = false;
    import_->setEnabled(true);
    export_->setEnabled(true);
    if (!result) {
        // Without a stated failure the default one is used, whose kind notStored gives the general
        // text about a failed restore.
        tellFailure(failure.value_or(Failure{}));
        return;
    }
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The screens reload before the notice appears, so they already show the restored data when
    // the user reads it. The callback may be empty.
    if (onImported_)
        onImported_();
    Notice notice;
    notice.text = resultText(*result, t);
    // Skipped items or preferences still waiting are no full success, so the notice turns red and
    // stays for ten seconds instead of four.
    if (result->skipped > 0 || result->preferencesPending) {
        notice.background = QColor(0xC6, 0x28, 0x28);
        notice.duration = 10s;
    } else {
        notice.duration = 4s;
    }
    notify(this, std::move(notice));
}
