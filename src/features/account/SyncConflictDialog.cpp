#include "features/account/SyncConflictDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/AlertDialog.h"

void SyncConflictDialog::ask(QWidget* context, std::function<void(Choice)> answered)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    auto* dialog = new AlertDialog(t.mainSyncConflictTitle(), t.mainSyncConflictBody(), context);
    dialog->setObjectName(QStringLiteral("sync-conflict-dialog"));
    dialog->addButton(t.mainSyncConflictLater(), AlertDialog::ButtonStyle::text, [answered] { answered(Choice::later); });
    dialog->addButton(t.mainSyncConflictThisDevice(), AlertDialog::ButtonStyle::text,
                      [answered] { answered(Choice::thisDevice); });
    dialog->addButton(t.mainSyncConflictCloud(), AlertDialog::ButtonStyle::filled, [answered] { answered(Choice::cloud); });
    dialog->setOnDismiss([answered] { answered(Choice::later); });
    dialog->open();
}
