#pragma once

#include <QDialog>
#include <optional>

class AppLocalizations;
class QLineEdit;
class QPushButton;

// The dialog that marks the second of the match video at which an action or a point
// happened. The field takes digits only and puts the colons in by itself; the
// screen reads the text back when the dialog closes with `saveRequested`.
class ActionListTimeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Subject { action, point };

    ActionListTimeDialog(const AppLocalizations& t, Subject subject, std::optional<int> currentSecond, QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* removeButton() const { return remove_; } // nullptr without a current second
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

Q_SIGNALS:
    void saveRequested(const QString& text);
    void removeRequested();

private:
    QLineEdit* field_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};
