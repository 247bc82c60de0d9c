#include "features/account/SyncConflictDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/AlertDialog.h"

void SyncConflictDialog::ask(QWidget* context, std::function<void(Choice)> answered, Question question)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    const bool deletedHere = question == Question::deletedHere;
    // After a "delete all data" the two sides are named by what they do: keeping this
    // device's side would silently empty the cloud backup.
    auto* dialog = new AlertDialog(deletedHere ? t.mainSyncWipedTitle() : t.mainSyncConflictTitle(),
                                   deletedHere ? t.mainSyncWipedBody() : t.mainSyncConflictBody(), context);
    dialog->setObjectName(deletedHere ? QStringLiteral("sync-deleted-here-dialog") : QStringLiteral("sync-conflict-dialog"));
    dialog->addButton(t.mainSyncConflictLater(), AlertDialog::ButtonStyle::text, [answered] { answered(Choice::later); });
    dialog->addButton(deletedHere ? t.mainSyncWipedEmptyCloud() : t.mainSyncConflictThisDevice(), AlertDialog::ButtonStyle::text,
                      [answered] { answered(Choice::thisDevice); });
    dialog->addButton(deletedHere ? t.mainSyncWipedRestore() : t.mainSyncConflictCloud(), AlertDialog::ButtonStyle::filled,
                      [answered] { answered(Choice::cloud); });
    dialog->setOnDismiss([answered] { answered(Choice::later); });
    dialog->open();
}
