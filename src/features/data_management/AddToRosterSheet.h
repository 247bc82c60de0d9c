#pragma once

#include "logic/datahub/RosterAddition.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <QList>
#include <QStringList>

class NumericStepper;
class QLineEdit;
class QPushButton;

// The short form that puts a player met in the matches on the active team's roster:
// names (prefilled from the match name), roles, weight and height. Answers once:
// the filled request when the user confirmed, nothing when the sheet was closed.
class AddToRosterSheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<RosterAddition::Request>::Routine;

    AddToRosterSheet(const QString& matchName, int number, Answer answer, QWidget* parent);

    QLineEdit* firstNameField() const { return firstName_; }
    QLineEdit* lastNameField() const { return lastName_; }
    NumericStepper* weightStepper() const { return weight_; }
    NumericStepper* heightStepper() const { return height_; }
    // The role chips in their fixed order: Banda, Centrale, Libero, Opposto, Palleggiatore.
    const QList<QPushButton*>& roleChips() const { return chips_; }
    QPushButton* addButton() const { return add_; }
    const QStringList& chosenRoles() const { return chosen_; }

    // The stepper ranges: weight 40-200 kg by 0.5, height 1.40-2.50 m by 0.01.
    static const QStringList& roleWords();

protected:
    void done(int result) override;

private:
    void confirm();
    void toggleRole(int index, bool on);

    int number_;
    QLineEdit* firstName_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    NumericStepper* weight_ = nullptr;
    NumericStepper* height_ = nullptr;
    QList<QPushButton*> chips_;
    QPushButton* add_ = nullptr;
    QStringList chosen_;
    AnswerOnce<RosterAddition::Request> answer_;
};
