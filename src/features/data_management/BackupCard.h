#pragma once

#include "logic/backup/BackupPreview.h"
#include "logic/backup/BackupResult.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AlertDialog;
class AppLocalizations;
class QPushButton;

// The backup card: saves the data as a backup file (all teams, or one of them when
// there are several) and restores one, after showing what the file holds and asking
// whether its matches and calendar are added or replace the stored ones. The file
// is read on a worker; a reading that takes a while shows its progress and can be
// cancelled. Outcomes are told in floating notices.
class BackupCard : public QWidget {
    Q_OBJECT
public:
    // `onImported` runs after an import wrote something, so the screens below reload.
    explicit BackupCard(std::function<void()> onImported, QWidget* parent = nullptr);
    ~BackupCard() override;

    // How long a reading runs before its progress is shown.
    static constexpr std::chrono::milliseconds kProgressDelay{400};

    void exportBackup();
    void importBackup();

    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }

    // ": 2 teams · 5 matches" of a written file; empty without a preview or counts.
    static QString summaryOf(const std::optional<BackupPreview>& preview, const AppLocalizations& t);
    // "Imported: ..." with the warning about skipped items when there were any.
    static QString resultText(const BackupResult& result, const AppLocalizations& t);

private:
    // One reading of a backup file on the worker, shared with it.
    struct Reading {
        std::atomic<int> percent{0};
        std::atomic<bool> cancel{false};
        std::shared_ptr<const BackupPreview> preview;  // none: empty file, cancelled or unreadable
        std::optional<QString> unreadable;
        bool cancelled = false;
    };

    void exportScope(const std::optional<QString>& teamId);
    void readInWorker(const QString& path);
    void showProgress(const std::shared_ptr<Reading>& reading);
    void readingDone(const Reading& reading);
    void restore(const BackupPreview& preview, bool replaceMatches, bool replaceEvents);

    std::function<void()> onImported_;
    std::shared_ptr<Reading> reading_;
    QPointer<AlertDialog> progress_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
};
