#pragma once

#include "logic/backup/BackupPreview.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// Shows what a backup file holds and asks, for matches and calendar events, whether
// they are added to the stored ones or replace them. Both start on Add. Restore
// closes it and answers with the two choices; any other way of closing cancels.
class BackupRestoreDialog : public QDialog {
    Q_OBJECT
public:
    using Confirm = std::function<void(bool replaceMatches, bool replaceEvents)>;

    BackupRestoreDialog(const BackupPreview& preview, Confirm confirm, QWidget* parent);

    // The lines listing the file's contents, in the order shown.
    static QStringList previewLines(const BackupPreview& preview, const class AppLocalizations& t);

    void setReplaceMatches(bool replace);
    void setReplaceEvents(bool replace);
    bool replaceMatches() const { return replaceMatches_; }
    bool replaceEvents() const { return replaceEvents_; }
    bool warningShown() const;
    QPushButton* restoreButton() const { return restore_; }

private:
    QWidget* modeSelector(const QString& label, bool* flag, const char* name);
    void refresh();

    BackupPreview preview_;
    Confirm confirm_;
    bool replaceMatches_ = false;
    bool replaceEvents_ = false;
    QList<std::function<void()>> repaints_;
    QWidget* warning_ = nullptr;
    QPushButton* restore_ = nullptr;
};
