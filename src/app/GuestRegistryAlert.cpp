/*
 * Warns about an unreadable team registry and lets the user set it aside from the dialog. offer
 * checks a process-wide mark, sets it just before building the alert and returns without waiting
 * for an answer, so the outcome is handled in the button's routine.
 */
#include "app/GuestRegistryAlert.h"

#include "l10n/AppLocale.h"
#include "logic/persistence/GuestTeamsService.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"

#include <QPointer>

namespace {

bool told = false;

} // namespace

AlertDialog* GuestRegistryAlert::offer(QWidget* context)
{
    // A null context or a readable registry leaves the mark unset, so a later call can still show
    // the alert.
    if (told || !context || GuestTeamsService::registryReadable())
        return nullptr;
    // Refusals stay silent after this: the user knows why and where the way out is.
    told = true;
    const AppLocalizations& t = AppLocale::textsOf(context);
    auto* dialog = new AlertDialog(t.dataGuestRegistryTitle(), t.dataGuestRegistryBody(), context->window());
    dialog->setObjectName(QStringLiteral("guest-registry-alert"));
    dialog->addButton(AlertDialog::standardLabel(QDialogButtonBox::Cancel).toUpper(), AlertDialog::ButtonStyle::text,
                      nullptr);
    const QPointer<QWidget> guard(context);
    dialog->addButton(t.dataGuestRegistrySetAside(), AlertDialog::ButtonStyle::filled, [guard] {
        // The set-aside runs first, even when the context is gone by then; the guard only decides
        // whether a failure can be shown.
        if (GuestTeamsService::setUnreadableAside() != WriteResult::saved && guard)
            AppFeedback::problem(guard, AppLocale::textsOf(guard).scoutSaveFailed());
    }, AppColors::color(AppColors::warningOrange));
    dialog->open();
    return dialog;
}

void GuestRegistryAlert::resetForTests()
{
    told = false;
}
