#include "features/account/SyncConflictDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/AlertDialog.h"

void SyncConflictDialog::ask(QWidget* context, std::function<void(Choice)> answered, Question question)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    // After a "delete all data", here or on another device, the two sides are named by
    // what they do: either side would silently empty a backup or a device.
    struct Words {
        QString title, body, name, thisDevice, cloud;
    };
    const Words words = question == Question::deletedHere
        ? Words { t.mainSyncWipedTitle(), t.mainSyncWipedBody(), QStringLiteral("sync-deleted-here-dialog"),
              t.mainSyncWipedEmptyCloud(), t.mainSyncWipedRestore() }
        : question == Question::emptiedElsewhere
        ? Words { t.mainSyncEmptiedTitle(), t.mainSyncEmptiedBody(), QStringLiteral("sync-emptied-elsewhere-dialog"),
              t.mainSyncEmptiedKeep(), t.mainSyncEmptiedWipe() }
        : Words { t.mainSyncConflictTitle(), t.mainSyncConflictBody(), QStringLiteral("sync-conflict-dialog"),
              t.mainSyncConflictThisDevice(), t.mainSyncConflictCloud() };
    auto* dialog = new AlertDialog(words.title, words.body, context);
    dialog->setObjectName(words.name);
    dialog->addButton(t.mainSyncConflictLater(), AlertDialog::ButtonStyle::text, [answered] { answered(Choice::later); });
    const auto thisDevice = [answered] { answered(Choice::thisDevice); };
    const auto cloud = [answered] { answered(Choice::cloud); };
    if (question == Question::emptiedElsewhere) {
        // Emptying this device cannot be undone: keeping its data is the prominent answer.
        dialog->addButton(words.cloud, AlertDialog::ButtonStyle::text, cloud);
        dialog->addButton(words.thisDevice, AlertDialog::ButtonStyle::filled, thisDevice);
    } else {
        dialog->addButton(words.thisDevice, AlertDialog::ButtonStyle::text, thisDevice);
        dialog->addButton(words.cloud, AlertDialog::ButtonStyle::filled, cloud);
    }
    dialog->setOnDismiss([answered] { answered(Choice::later); });
    dialog->open();
}
