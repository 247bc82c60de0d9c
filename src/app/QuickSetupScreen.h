#pragma once

#include "app/MainFlowScreens.h"

#include <QWidget>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class SheetNotice;

// The set-up state's screen until the full match set-up is part of the
// application: the two team names and the date of a new live match (or of the
// match being edited), saved whole to the match database.
class QuickSetupScreen : public QWidget {
    Q_OBJECT
public:
    QuickSetupScreen(SetupRoutines routines, QWidget* parent = nullptr);

    QLineEdit* homeField() const { return home_; }
    QLineEdit* awayField() const { return away_; }
    QDateTimeEdit* dateField() const { return date_; }
    QPushButton* saveButton() const { return save_; }
    QString problem() const;

    // Saves as the save button does.
    void save();

private:
    void refreshSaveButton();

    SetupRoutines routines_;
    QLineEdit* home_;
    QLineEdit* away_;
    QDateTimeEdit* date_;
    SheetNotice* problem_;
    QPushButton* save_;
};
