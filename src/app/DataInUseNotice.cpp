/*
 * Keeps a start from going on with data it cannot own. claimOrExplain claims the lock and, on
 * failure, logs the cause and passes the folder names kept by the lock to showAndWait. That call
 * picks the texts through textsFor, has create build the dialog and blocks until the user closes
 * it, so the caller gets false only after the notice is gone.
 */
#include "app/DataInUseNotice.h"

#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"
#include "widgets/AlertDialog.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>

std::unique_ptr<DataFolderLock> DataInUseNotice::lockOfThisRun()
{
    return std::make_unique<DataFolderLock>(AppPaths::dataDir(), AppPaths::configDir(),
                                            QStringList{Preferences::defaultFilePath(), DatabaseManager::filePath()});
}

bool DataInUseNotice::claimOrExplain(DataFolderLock& lock, const QString& preferencesPath)
{
    const DataFolderLock::Claim claim = lock.claim();
    if (claim == DataFolderLock::Claim::held)
        return true;
    // The log tells three causes apart: data in use, a folder that could not be created because
    // its parent is read-only, and a folder that could not be locked for another reason. An empty
    // readOnlyParent() separates the last two.
    if (claim == DataFolderLock::Claim::inUse)
        qWarning().noquote() << "Avvio rifiutato: dati in uso in" << lock.blockedFolder();
    else if (!lock.readOnlyParent().isEmpty())
        qWarning().noquote() << "Avvio rifiutato: cartella non creabile" << lock.blockedFolder()
                             << "(sola lettura:" << lock.readOnlyParent() + QLatin1Char(')');
    else
        qWarning().noquote() << "Avvio rifiutato: cartella non bloccabile" << lock.blockedFolder();
    showAndWait(preferencesPath, claim, lock.blockedFolder(), lock.readOnlyParent());
    return false;
}

const AppLocalizations& DataInUseNotice::textsFor(const QString& preferencesPath)
{
    const std::optional<QString> chosen = JsonFilePreferenceStore::peekString(preferencesPath, AppLocale::preferenceKey());
    // A stored code counts only when it is a supported language; a missing preference or an
    // unknown code falls back to the device languages.
    const QString code = chosen && supportedLanguageCodes().contains(*chosen) ? *chosen
                                                                              : AppLocale::resolve(AppLocale::deviceLanguages());
    return lookupAppLocalizations(code);
}

AlertDialog* DataInUseNotice::create(const AppLocalizations& texts, DataFolderLock::Claim claim, const QString& folder,
                                     const QString& readOnlyParent, QWidget* parent)
{
    const bool inUse = claim == DataFolderLock::Claim::inUse;
    const QString title = inUse ? texts.appDataInUseTitle() : texts.appDataLockFailedTitle();
    // The in-use text names no folder, so both paths are ignored there; otherwise an empty
    // readOnlyParent selects the text with one path and a filled one the text with two.
    const QString body = inUse ? texts.appDataInUseBody()
        : readOnlyParent.isEmpty()
        ? texts.appDataLockFailedBody(QDir::toNativeSeparators(folder))
        : texts.appDataFolderNotCreatableBody(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(readOnlyParent));
    auto* dialog = new AlertDialog(title, body, parent);
    dialog->setObjectName(QStringLiteral("data-in-use-dialog"));
    dialog->setWindowTitle(title);
    dialog->addButton(texts.commonOk(), AlertDialog::ButtonStyle::filled, [] {});
    return dialog;
}

void DataInUseNotice::showAndWait(const QString& preferencesPath, DataFolderLock::Claim claim, const QString& folder,
                                  const QString& readOnlyParent)
{
    AlertDialog* dialog = create(textsFor(preferencesPath), claim, folder, readOnlyParent);
    // open() returns at once, so this local loop does the waiting: finished, however the dialog is
    // closed, quits it.
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog->open();
    loop.exec();
    // The dialog was created without a parent, so no widget deletes it; it goes here, once the
    // loop has ended.
    delete dialog;
}
