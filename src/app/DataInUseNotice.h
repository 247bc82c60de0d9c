#pragma once

#include "platform/DataFolderLock.h"

#include <QString>
#include <memory>

class AlertDialog;
class AppLocalizations;
class QWidget;

// What a start that cannot own its data shows before it ends: another running
// application holds them, or a folder they lie in cannot be locked. In the
// language the user chose, read from the preference file without writing
// anything, since another run may own every file.
class DataInUseNotice {
public:
    // The lock of this run's data: the data and settings folders and the real
    // folders of the preference file and the database, wherever links lead.
    static std::unique_ptr<DataFolderLock> lockOfThisRun();
    // Claims `lock`; when that fails, logs why, shows the notice and returns false
    // once it is closed.
    static bool claimOrExplain(DataFolderLock& lock, const QString& preferencesPath);

    static const AppLocalizations& textsFor(const QString& preferencesPath);
    // `folder`: the folder that could not be locked, named by the notice;
    // `readOnlyParent`: when it could not be made, the read-only folder that would hold it.
    static AlertDialog* create(const AppLocalizations& texts, DataFolderLock::Claim claim = DataFolderLock::Claim::inUse,
                               const QString& folder = {}, const QString& readOnlyParent = {}, QWidget* parent = nullptr);
    // Shows the notice and returns once it is closed.
    static void showAndWait(const QString& preferencesPath, DataFolderLock::Claim claim = DataFolderLock::Claim::inUse,
                            const QString& folder = {}, const QString& readOnlyParent = {});
};
