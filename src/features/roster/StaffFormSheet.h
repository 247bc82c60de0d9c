#pragma once

#include "models/StaffMember.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <QSet>
#include <optional>

class AppDropdown;
class BirthDateField;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class SheetNotice;

// The bottom sheet in which a staff member of the roster is added or edited: name,
// one of the fourteen roles or a role of one's own, birth date, size, e-mail and
// phone. It checks what was typed and answers the member; it stores nothing.
class StaffFormSheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<StaffMember>::Routine;

    // `takenIds`: the team's staff ids, so a new member gets a fresh one.
    StaffFormSheet(const std::optional<StaffMember>& member, QSet<QString> takenIds, QWidget* parent);

    static StaffFormSheet* showSheet(QWidget* parent, const std::optional<StaffMember>& member,
        const QSet<QString>& takenIds, QObject* context, Answer onAnswer);

    QLabel* title() const { return title_; }
    QLineEdit* firstNameField() const { return firstName_; }
    QLineEdit* lastNameField() const { return lastName_; }
    AppDropdown* roleDropdown() const { return role_; }
    QLineEdit* customRoleField() const { return customRole_; }
    QWidget* customRoleFrame() const { return customRoleFrame_; }
    BirthDateField* birthDateField() const { return birthDate_; }
    AppDropdown* sizeDropdown() const { return size_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* phoneField() const { return phone_; }
    QLabel* emailError() const { return emailError_; }
    QLabel* phoneError() const { return phoneError_; }
    SheetNotice* notice() const { return notice_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString selectedRole() const { return roleValue_; }

    // Runs the checks; closes with the member or shows what is wrong.
    void submit();

public Q_SLOTS:
    void done(int result) override;

private:
    void refreshCustomRole();
    void dropMessageOnceMended();

    std::optional<StaffMember> edited_;
    QSet<QString> takenIds_;
    QString roleValue_;
    std::optional<QString> sizeValue_;

    QLabel* title_ = nullptr;
    QLineEdit* firstName_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    AppDropdown* role_ = nullptr;
    QWidget* customRoleFrame_ = nullptr;
    QLineEdit* customRole_ = nullptr;
    BirthDateField* birthDate_ = nullptr;
    AppDropdown* size_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* emailError_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLabel* phoneError_ = nullptr;
    SheetNotice* notice_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    AnswerOnce<StaffMember> answer_;
};
