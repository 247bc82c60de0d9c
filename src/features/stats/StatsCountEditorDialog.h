#pragma once

#include "core/MatchEnums.h"

#include <QDialog>
#include <optional>

class AppLocalizations;
class QLineEdit;
class QPushButton;

// The count editor of a statistics table cell: the player and set, a field of up
// to three digits that starts with the current count, cancel and save. Saving with
// an empty field keeps the dialog open; otherwise the dialog is accepted and
// `count` holds the typed number.
class StatsCountEditorDialog : public QDialog {
    Q_OBJECT
public:
    struct Subject {
        int shirtNumber = 0;
        QString playerName;
        Skill skill = Skill::serve;
        Evaluation rating = Evaluation::perfect;
        int setNumber = 1;
        int currentCount = 0;
    };

    StatsCountEditorDialog(const Subject& subject, const AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<int> count() const { return count_; }
    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

public Q_SLOTS:
    // Reads the field; accepts the dialog when it holds a count.
    void submit();

private:
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<int> count_;
};
