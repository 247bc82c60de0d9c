/*
 * Builds a bottom sheet for adding or editing one staff member and hands the result to a callback.
 * The constructor fills the fields from an existing member or from a default input. Dropdown
 * choices are mirrored in roleValue_ and sizeValue_, while text and birth date are read from their
 * widgets on saving. submit passes everything to StaffFormCheck, then either shows the messages it
 * returns or answers with the finished member. Cancelling and done answer with an empty optional
 * instead.
 */
#include "features/roster/StaffFormSheet.h"

#include "core/AppIcon.h"
#include "features/roster/RosterFormParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/roster/StaffFormCheck.h"
#include "widgets/AppColors.h"
#include "widgets/AppDropdown.h"
#include "widgets/BirthDateField.h"
#include "widgets/SheetNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RosterFormParts;

StaffFormSheet::StaffFormSheet(const std::optional<StaffMember>& member, QSet<QString> takenIds, QWidget* parent)
    : BottomSheet(parent)
    , edited_(member)
    , takenIds_(std::move(takenIds))
{
    setObjectName(QStringLiteral("staffFormSheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    const StaffFormInput start = member ? StaffFormCheck::inputOf(*member) : StaffFormInput {};
    // submit reads these two members and not the dropdowns, so they must hold the starting values
    // even if the user never touches a dropdown.
    roleValue_ = start.role;
    sizeValue_ = start.size;
    QWidget* host = content();
    QVBoxLayout* col = column();
    col->setSpacing(12);

    title_ = new QLabel(member ? t.teamFormEditStaff() : t.teamFormAddStaff(), host);
    title_->setObjectName(QStringLiteral("staffFormTitle"));
    title_->setProperty("look", QStringLiteral("sheetTitle"));
    col->addWidget(title_);

    auto* names = new QHBoxLayout;
    names->setSpacing(10);
    firstName_ = textField(t.teamFieldFirstNameReq(), QStringLiteral("staffFirstName"), host, names);
    lastName_ = textField(t.teamColLastName(), QStringLiteral("staffLastName"), host, names);
    for (QLineEdit* field : { firstName_, lastName_ })
        field->setInputMethodHints(Qt::ImhPreferUppercase);
    firstName_->setText(start.firstName);
    lastName_->setText(start.lastName);
    col->addLayout(names);

    role_ = new AppDropdown(t.teamFieldRoleReq(), host);
    role_->setObjectName(QStringLiteral("staffRoleDropdown"));
    QList<AppDropdownEntry> roles;
    for (const QString& word : StaffMember::roleWords())
        roles << AppDropdownEntry { word, TeamLabels::staffRoleLabel(t, word), QIcon(), false };
    // This entry carries kCustomRole instead of a word from roleWords; refreshCustomRole compares
    // against it to decide whether the free-text field is shown.
    roles << AppDropdownEntry { StaffFormCheck::kCustomRole, t.teamOtherRole(),
        AppIcon::icon(AppIconKind::add, AppColors::color(AppColors::muted), 18), true };
    role_->setEntries(roles);
    role_->setValue(roleValue_);
    // Connected after setValue because the handler uses customRoleFrame_ and notice_, which are
    // only created further down. An empty value is ignored, so roleValue_ keeps the last role
    // chosen.
    connect(role_, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        roleValue_ = value;
        refreshCustomRole();
        dropMessageOnceMended();
    });
    col->addWidget(role_);

    // The typed role is kept while another role is chosen, and comes back with "other role".
    auto* customRow = new QVBoxLayout;
    customRow->setContentsMargins(0, 0, 0, 0);
    customRole_ = textField(t.teamCustomRoleReq(), QStringLiteral("staffCustomRole"), host, customRow);
    customRole_->setText(start.customRole);
    // Hiding only the line edit would leave its frame standing, so visibility is switched on the
    // parent. This must be set before refreshCustomRole runs.
    customRoleFrame_ = customRole_->parentWidget(); // the field's frame
    col->addLayout(customRow);
    refreshCustomRole();

    birthDate_ = new BirthDateField(start.birthDate, host);
    col->addWidget(birthDate_);

    size_ = new AppDropdown(t.teamColSize(), host);
    size_->setObjectName(QStringLiteral("staffSizeDropdown"));
    size_->setEntries(sizeEntries(t));
    // A missing size is shown as the empty string, and the handler below turns an empty value back
    // into nullopt, so "no size" survives the round trip.
    size_->setValue(start.size.value_or(QString()));
    connect(size_, &AppDropdown::changed, this, [this](const QString& value) {
        sizeValue_ = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    });
    col->addWidget(size_);

    const ContactFields contacts = addContactFields(host, col, QStringLiteral("staff"), t, start.email, start.phone);
    email_ = contacts.email;
    emailError_ = contacts.emailError;
    phone_ = contacts.phone;
    phoneError_ = contacts.phoneError;

    notice_ = new SheetNotice(std::nullopt, NoticeKind::error, host);
    notice_->setObjectName(QStringLiteral("staffFormNotice"));
    col->addWidget(notice_);

    const FooterButtons buttons = addFooterButtons(this, QStringLiteral("staffForm"));
    cancel_ = buttons.cancel;
    save_ = buttons.save;
    connect(cancel_, &QPushButton::clicked, this, [this] {
        answer_.give(std::nullopt, [this] {
            if (isVisible())
                close();
        });
    });
    connect(save_, &QPushButton::clicked, this, &StaffFormSheet::submit);
    // These come after the initial setText calls and after notice_ exists, since the slot reads
    // it.
    connect(firstName_, &QLineEdit::textChanged, this, &StaffFormSheet::dropMessageOnceMended);
    connect(customRole_, &QLineEdit::textChanged, this, &StaffFormSheet::dropMessageOnceMended);
    firstName_->setFocus();
}

StaffFormSheet* StaffFormSheet::showSheet(QWidget* parent, const std::optional<StaffMember>& member,
    const QSet<QString>& takenIds, QObject* context, Answer onAnswer)
{
    auto* sheet = new StaffFormSheet(member, takenIds, parent);
    // The receiver is bound before the sheet opens, so no answer can be given without one.
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

// Leaving through here counts as giving no member; the answer goes out before the base class
// finishes the sheet.
void StaffFormSheet::done(int result)
{
    answer_.give(std::nullopt);
    BottomSheet::done(result);
}

void StaffFormSheet::refreshCustomRole()
{
    customRoleFrame_->setVisible(roleValue_ == StaffFormCheck::kCustomRole);
}

// Runs on changes of the first name, the role and the custom role. Picking a listed role can
// therefore clear the message as well as typing a custom one.
void StaffFormSheet::dropMessageOnceMended()
{
    // The name and role message is the only one the notice shows: it goes as soon as
    // both are there, so it never speaks of a field the user has already filled.
    if (!notice_->isEmpty() && StaffFormCheck::nameAndRoleGiven(firstName_->text(), roleValue_, customRole_->text()))
        notice_->setMessage(std::nullopt);
}

void StaffFormSheet::submit()
{
    StaffFormInput in;
    in.firstName = firstName_->text();
    in.lastName = lastName_->text();
    in.role = roleValue_;
    in.customRole = customRole_->text();
    in.email = email_->text();
    in.phone = phone_->text();
    in.birthDate = birthDate_->date();
    in.size = sizeValue_;
    const StaffFormOutcome outcome = StaffFormCheck::submit(in, edited_, takenIds_, AppLocale::textsOf(this));
    // A message ends the attempt here, leaving the email and phone errors as they were.
    if (outcome.message) {
        notice_->setMessage(outcome.message);
        bringIntoView(notice_);
        return;
    }
    if (outcome.contactsChecked) {
        // Both results are passed on even when empty. If email and phone both fail, the sheet
        // scrolls to the email error; if only the phone fails, to that one.
        showFieldError(emailError_, outcome.emailError);
        showFieldError(phoneError_, outcome.phoneError);
        if (outcome.emailError || outcome.phoneError)
            bringIntoView(outcome.emailError ? emailError_ : phoneError_);
    }
    // Without a member the sheet stays open with its input intact and no answer is given, so the
    // user can correct it and save again.
    if (!outcome.member)
        return;
    answer_.give(*outcome.member, [this] {
        if (isVisible())
            close();
    });
}
