#pragma once

#include "models/TeamPlayer.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

class AppDropdown;
class BirthDateField;
class NumericStepper;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SheetNotice;

// What the player form hands back: the player as saved, and whether the captain
// switch was on.
struct PlayerFormAnswer {
    bool captain = false;
    TeamPlayer player;
};

// The bottom sheet in which a player of the roster is added or edited. It checks
// what was typed and answers the player; it stores nothing itself.
class PlayerFormSheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<PlayerFormAnswer>::Routine;

    // `takenNumbers`: the shirt numbers of the other players; `takenIds`: every
    // player id of the team, so a new player gets a fresh one.
    PlayerFormSheet(const std::optional<TeamPlayer>& player, bool captain, QSet<int> takenNumbers,
        QSet<QString> takenIds, QWidget* parent);

    static PlayerFormSheet* showSheet(QWidget* parent, const std::optional<TeamPlayer>& player, bool captain,
        const QSet<int>& takenNumbers, const QSet<QString>& takenIds, QObject* context, Answer onAnswer);

    QLineEdit* firstNameField() const { return firstName_; }
    QLineEdit* lastNameField() const { return lastName_; }
    QLineEdit* numberField() const { return number_; }
    NumericStepper* weightStepper() const { return weight_; }
    NumericStepper* heightStepper() const { return height_; }
    NumericStepper* jumpStepper() const { return jump_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* phoneField() const { return phone_; }
    QPlainTextEdit* noteField() const { return note_; }
    QPushButton* roleChip(const QString& role) const { return roleChips_.value(role); }
    QCheckBox* captainSwitch() const { return captain_; }
    AppDropdown* sizeDropdown() const { return size_; }
    BirthDateField* birthDateField() const { return birthDate_; }
    SheetNotice* notice() const { return notice_; }
    QLabel* emailError() const { return emailError_; }
    QLabel* phoneError() const { return phoneError_; }
    QFrame* bmiPreview() const { return bmiBox_; }
    QLabel* bmiValue() const { return bmiValue_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QStringList selectedRoles() const { return roles_; }

    // Runs the checks; closes with the player or shows what is wrong.
    void submit();

public Q_SLOTS:
    void done(int result) override;

private:
    void toggleRole(const QString& role);
    void refreshRoleChip(const QString& role);
    void refreshCaptainTile();
    void refreshBmi();

    std::optional<TeamPlayer> edited_;
    QSet<int> takenNumbers_;
    QSet<QString> takenIds_;
    QStringList roles_;
    std::optional<QString> sizeValue_;

    QLineEdit* firstName_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    QLineEdit* number_ = nullptr;
    QMap<QString, QPushButton*> roleChips_;
    QFrame* captainTile_ = nullptr;
    QCheckBox* captain_ = nullptr;
    QLabel* captainStar_ = nullptr;
    NumericStepper* weight_ = nullptr;
    NumericStepper* height_ = nullptr;
    NumericStepper* jump_ = nullptr;
    AppDropdown* size_ = nullptr;
    QFrame* bmiBox_ = nullptr;
    QLabel* bmiIcon_ = nullptr;
    QLabel* bmiValue_ = nullptr;
    BirthDateField* birthDate_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* emailError_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLabel* phoneError_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    SheetNotice* notice_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    AnswerOnce<PlayerFormAnswer> answer_;
};
