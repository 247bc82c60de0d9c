/*
 * Connects the update check to a dialog: the check's callback builds the offer, and its buttons
 * either snooze it or try the update addresses in turn until one opens.
 */
#include "features/settings/UpdatePrompt.h"

#include "l10n/AppLocale.h"
#include "logic/settings/UpdateChecker.h"
#include "platform/UrlLauncher.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

void UpdatePrompt::maybePrompt(QWidget* context)
{
    // The answer can arrive after the widget has gone; the guarded pointer is null by then and the
    // offer is dropped.
    QPointer<QWidget> alive(context);
    UpdateChecker::check(context, [alive](const UpdateInfo& info) {
        if (alive)
            show(alive, info);
    });
}

AlertDialog* UpdatePrompt::show(QWidget* context, const UpdateInfo& info)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    auto* dialog = new AlertDialog(t.acctUpdateAvailableTitle(),
                                   t.acctUpdateAvailableBody(info.latest, UpdateChecker::currentVersion()), context);
    dialog->setObjectName(QStringLiteral("updateDialog"));
    if (info.note && !info.note->isEmpty()) {
        // The note comes from the site: shown as it is, never interpreted as markup.
        auto* note = new QLabel(*info.note, dialog);
        note->setObjectName(QStringLiteral("updateNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        // name() gives #RRGGBB without the alpha part, a form that style sheets accept.
        note->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(QColor::fromRgba(AppColors::muted).name()));
        dialog->addContent(note);
    }
    dialog->addButton(t.acctUpdateNotNow(), AlertDialog::ButtonStyle::text, [] { (void)UpdateChecker::snooze(); });
    // Copied because the click comes later, when the referenced info may no longer exist.
    const UpdateInfo offered = info;
    dialog->addButton(t.acctUpdateNow(), AlertDialog::ButtonStyle::filled, [offered] {
        for (const QUrl& target : UpdateChecker::updateTargets(false, offered.play, offered.url)) {
            if (UrlLauncher::open(target))
                break;
        }
    });
    // Closing the dialog without a choice counts as a refusal, so it snoozes as well.
    dialog->setOnDismiss([] { (void)UpdateChecker::snooze(); });
    dialog->open();
    return dialog;
}
