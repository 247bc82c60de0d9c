#pragma once

#include "logic/datahub/DataHubLoad.h"

#include <QWidget>
#include <functional>

class AlertDialog;
class AppLocalizations;
class BackupCard;
class QLabel;
class QPushButton;

// The data hub's management tools: the backup card (save and restore a backup
// file) and the storage card with what the device holds and "Delete all data",
// which takes two confirmations whose texts also say that a cloud backup stays.
class HubManagementSection : public QWidget {
    Q_OBJECT
public:
    // `reload` runs after an import or a wipe, so the hub shows the new data.
    HubManagementSection(const DataHubLoad& load, std::function<void()> reload, QWidget* parent);

    BackupCard* backupCard() const { return backup_; }
    QPushButton* deleteAllButton() const { return deleteAll_; }
    QLabel* storageSummary() const { return summary_; }

    // The first of the two questions; the second follows "Continue".
    AlertDialog* askDeleteAll();

    static bool hasDataToDelete(const DataHubLoad& load);
    static QString deleteAllBody(const AppLocalizations& t, const DataHubLoad& load);

protected:
    // A change of language gives the cards their texts in the new one.
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    AlertDialog* askDeleteAllFinal();
    void deleteAll();

    DataHubLoad load_;
    std::function<void()> reload_;
    BackupCard* backup_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* deleteAll_ = nullptr;
    QLabel* warning_ = nullptr;
};
