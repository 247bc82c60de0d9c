#pragma once

#include "logic/backup/BackupPreview.h"
#include "logic/backup/BackupResult.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppLocalizations;
class QPushButton;

// The backup card: saves the data as a backup file (all teams, or one of them when
// there are several) and restores one, after showing what the file holds and asking
// whether its matches and calendar are added or replace the stored ones. Outcomes
// are told in floating notices.
class BackupCard : public QWidget {
    Q_OBJECT
public:
    // `onImported` runs after an import wrote something, so the screens below reload.
    explicit BackupCard(std::function<void()> onImported, QWidget* parent = nullptr);

    void exportBackup();
    void importBackup();

    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }

    // ": 2 teams · 5 matches" of a written file; empty without a preview or counts.
    static QString summaryOf(const std::optional<BackupPreview>& preview, const AppLocalizations& t);
    // "Imported: ..." with the warning about skipped items when there were any.
    static QString resultText(const BackupResult& result, const AppLocalizations& t);

private:
    void exportScope(const std::optional<QString>& teamId);
    void restore(const BackupPreview& preview, bool replaceMatches, bool replaceEvents);

    std::function<void()> onImported_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
};
