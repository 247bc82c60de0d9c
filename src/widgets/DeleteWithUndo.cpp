/*
 * Runs a deletion, refreshes the list and shows either a problem or a notice with an undo action.
 * The new trash entry is found by comparing the trash before and after the deletion, and its id is
 * what the undo restores. Weak pointers and texts are collected first, because the deletion or the
 * reload may destroy the widgets.
 */
#include "widgets/DeleteWithUndo.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/TrashService.h"
#include "platform/WriteFailure.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/NoticeHost.h"
#include "widgets/SessionGate.h"

#include <QPointer>
#include <QWidget>

namespace {

// What stopped the deletion, when the store could tell; a retry is all that is left otherwise.
QString failureText(const AppLocalizations& t)
{
    // Reads shared state left by the last write, so it has to be called before another write can
    // change it.
    switch (WriteFailure::last()) {
    case WriteFailure::Cause::busy:
        return t.dataDeleteFailedBusy();
    case WriteFailure::Cause::readOnly:
        return t.dataDeleteFailedReadOnly();
    case WriteFailure::Cause::diskFull:
        return t.dataDeleteFailedDiskFull();
    case WriteFailure::Cause::unknown:
        break;
    }
    return t.acctDeleteFailedRetry();
}

} // namespace

void DeleteWithUndo::run(QWidget* context, const std::function<WriteResult()>& remove, TrashKind kind,
    const QString& label, std::function<void()> reload)
{
    runWithNotice(context, remove, kind, AppLocale::textsOf(context).trainRemovedExercise(label), std::move(reload));
}

void DeleteWithUndo::runWithNotice(QWidget* context, const std::function<WriteResult()>& remove, TrashKind kind,
    const QString& removedText, std::function<void()> reload)
{
    // Taken before anything changes: the deletion may close the screen.
    const QPointer<QWidget> screen(context);
    const QPointer<NoticeHost> host = NoticeHost::of(context);
    const AppLocalizations& t = AppLocale::textsOf(context);
    const QString readOnlyText = SessionGate::readOnlyRefusal(context);
    const QString notRestoredText = t.trashRestoreFailed();
    const QPointer<QWidget> window(context ? context->window() : nullptr);
    const QString undoLabel = LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel));

    // Without this snapshot, an older trash entry of the same kind could not be told from the new
    // one.
    const QSet<QString> before = TrashService::idsOf(kind);
    // Clears an earlier cause, so that it is not reported for this deletion.
    WriteFailure::clear();
    // A missing remove function counts as a failure.
    const WriteResult result = remove ? remove() : WriteResult::failed;
    // Taken before the reload, which might touch the store and change the recorded cause.
    const QString failedText = failureText(t);
    std::optional<QString> entry;
    // A refused deletion in demo mode leaves entry empty, so its notice has no undo action.
    if (result == WriteResult::saved)
        entry = TrashService::newestIdSince(kind, before);
    // The list is refreshed whatever the result, before any message appears.
    if (reload)
        reload();

    // A demo deletion pretends like the rest of the tour; any other refusal or
    // failure left the item where it was and says so.
    if (result == WriteResult::failed || (result == WriteResult::refused && !DemoMode::active())) {
        // When the screen is already gone, the failure is not shown.
        if (screen)
            AppFeedback::problem(screen, result == WriteResult::failed ? failedText : readOnlyText);
        return;
    }
    if (!host)
        return;
    // Takes down the notice on display before this one is shown.
    host->hideCurrent();
    Notice notice;
    notice.text = removedText;
    notice.duration = kUndoDuration;
    if (entry) {
        notice.actionLabel = undoLabel;
        notice.actionColor = QColor::fromRgba(kActionColor);
        // Captures by value, since the action runs after this function has returned; the weak
        // pointers tell it which widgets still exist.
        notice.onAction = [id = *entry, reload, screen, window, notRestoredText] {
            const bool restored = TrashService::restore(id, true) == WriteResult::saved;
            // The epoch moves on only after a successful restore, and before the reload.
            if (restored)
                DataEpoch::bump();
            if (reload)
                reload();
            // An undo that could not bring the item back says so: it stays in the trash.
            if (!restored && (screen || window))
                AppFeedback::problem(screen ? screen.data() : window.data(), notRestoredText);
        };
    }
    host->show(std::move(notice));
}

QString DeleteWithUndo::eventLabel(const ScheduleEvent& event)
{
    const QString title = TrashService::eventTitle(event);
    if (!title.isEmpty())
        return title;
    // Zero-padded, so 5 March 2024 reads 05/03/2024.
    return QStringLiteral("%1/%2/%3")
        .arg(event.date.day(), 2, 10, QLatin1Char('0'))
        .arg(event.date.month(), 2, 10, QLatin1Char('0'))
        .arg(event.date.year(), 4, 10, QLatin1Char('0'));
}
