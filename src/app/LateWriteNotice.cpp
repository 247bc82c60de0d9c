#include "app/LateWriteNotice.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DataEpoch.h"
#include "platform/PreferenceStore.h"
#include "widgets/AppFeedback.h"
#include "widgets/NoticeHost.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QWidget>

void LateWriteNotice::install(QWidget* window)
{
    QPointer<QWidget> main(window);
    Preferences::setLateFailureReport([main](WriteFailure::Cause cause, const QString& folder) {
        // The store has put back what the file holds: the screens show that again,
        // before the notice goes over them (a screen built afresh takes none with it).
        DataEpoch::bump();
        // The notices nearest to where the user is: the focused control of the window
        // in view (a nested host of a screen built afresh just now would be gone with it).
        QWidget* view = QApplication::activeWindow() ? QApplication::activeWindow() : main.data();
        QWidget* near = view && view->focusWidget() ? view->focusWidget() : view;
        NoticeHost* host = near ? NoticeHost::of(near) : nullptr;
        if (!host && main)
            host = NoticeHost::of(main);
        auto* above = host ? qobject_cast<QWidget*>(host->parent()) : nullptr;
        const AppLocalizations& t = above ? AppLocale::textsOf(above) : AppLocale::texts();
        const QString text = cause == WriteFailure::Cause::readOnly && !folder.isEmpty()
            ? t.archSettingsFolderReadOnly(QDir::toNativeSeparators(folder))
            : t.statsSaveFailed();
        if (above)
            AppFeedback::problem(above, text);
        else
            qWarning().noquote() << text;
    });
}

void LateWriteNotice::uninstall()
{
    Preferences::setLateFailureReport({});
}
