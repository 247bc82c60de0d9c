#pragma once

#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupPreview.h"
#include "logic/backup/BackupResult.h"
#include "logic/backup/BackupService.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AlertDialog;
class BackupImporter;
class AppLocalizations;
class QLabel;
class QPushButton;
class QThreadPool;

// The backup card: saves the data as a backup file (all teams, or one of them when
// there are several) and restores one, after showing what the file holds and asking
// whether its matches and calendar are added or replace the stored ones. The file is
// read on a worker, and at the restore its matches are read and written there too
// (BackupImporter); work that takes a while shows its progress and can be cancelled
// before anything is committed. Outcomes are
// told in floating notices.
class BackupCard : public QWidget {
    Q_OBJECT
public:
    // `onImported` runs after an import wrote something, so the screens below reload.
    explicit BackupCard(std::function<void()> onImported, QWidget* parent = nullptr);
    ~BackupCard() override;

    // How long a reading runs before its progress is shown.
    static constexpr std::chrono::milliseconds kProgressDelay{400};
    // How often a restore joins a calendar that changed meanwhile before it gives up.
    static constexpr int kCalendarJoins = 3;

    void exportBackup();
    void importBackup();

    // The workers that read backup files and write their matches: apart from the
    // shared pool, so a reading never queues behind the pages' own work.
    static QThreadPool* workers();

    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }

    // ": 2 teams · 5 matches" of a written file; empty without a preview or counts.
    static QString summaryOf(const std::optional<BackupPreview>& preview, const AppLocalizations& t);
    // "Imported: ..." with the warning about skipped items when there were any.
    static QString resultText(const BackupResult& result, const AppLocalizations& t);

    // Why a reading or a restore did not go ahead: its kind decides what the user is
    // told, the detail (the fault in the code's words) goes to the log only.
    struct Failure {
        BackupImportError::Kind kind = BackupImportError::Kind::notStored;
        QString detail;
    };
    // Any thread.
    static Failure failureOf(const std::exception& error);
    // What the user reads for a failure of that kind (an unreadable file included).
    static QString failureText(BackupImportError::Kind kind, const AppLocalizations& t);

protected:
    // A change of language gives the card its texts in the new one; work under way goes on.
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    // One piece of work on the worker (reading the file, then writing its matches),
    // shared with it.
    struct Reading {
        std::atomic<int> percent{0};
        std::atomic<bool> cancel{false};
        std::shared_ptr<const BackupPreview> preview;  // none: empty file, cancelled or unreadable
        std::optional<Failure> failure;  // the reading or restore could not go ahead; nothing was written
        bool cancelled = false;
    };

    // How an export ended: written (`result`), refused as too large to restore, failed
    // (`failure` says why), or else dismissed or cancelled.
    struct Exporting {
        std::optional<BackupExportResult> result;
        std::optional<BackupTooLarge::Cap> tooLarge;  // the cap an import could not read past
        QString failure;
        std::optional<BackupFileFault::Kind> fileFault;  // the file could not be written there
    };

    // Writes the backup file on the worker; only a complete file is left where the
    // user put it.
    void exportScope(const std::optional<QString>& teamId);
    void exportDone(const Exporting& exporting);
    void readInWorker(const QString& path);
    // Runs `work` on the worker and `done` here afterwards, unless it was cancelled or
    // the card is gone; one at a time. A long one shows its progress under `title`
    // (the import's when empty).
    void inWorker(std::function<void(Reading&)> work, std::function<void(BackupCard*, const Reading&)> done,
                  const QString& title = {});
    void showProgress(const std::shared_ptr<Reading>& reading, const QString& title);
    void readingDone(const Reading& reading);
    // Stages and checks the restore and starts its commit; `joins`: how often its
    // calendar was joined again because it changed meanwhile.
    void apply(const std::shared_ptr<BackupImporter>& importer, const Reading& reading, int joins = 0);
    // The restore's matches were committed on the worker and its preferences written
    // (`result`), or nothing was kept (`failure` says why).
    void committed(const std::optional<BackupResult>& result, const std::optional<Failure>& failure);
    // Nothing was imported: the user is told why in their language, the detail is logged.
    void tellFailure(const Failure& failure);
    void restore(const std::shared_ptr<const BackupPreview>& preview, bool replaceMatches, bool replaceEvents);

    std::function<void()> onImported_;
    std::shared_ptr<Reading> reading_;
    bool committing_ = false;  // a restore's commit runs on the worker
    QPointer<AlertDialog> progress_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
};
