/*
 * Builds the text fields, error lines and footer buttons that forms are put together from, and
 * returns raw pointers to widgets owned by their Qt parents. Single fields go through textField,
 * which wraps the editor in a labelled frame; addContactFields combines it with errorLabel and
 * restrictToPhone. Callers set errors through showFieldError, and the same function takes them
 * away when the user types. Object names come from the caller's argument or prefix, so two forms
 * can use the same builders and still be told apart.
 */
#include "features/roster/RosterFormParts.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace RosterFormParts {

QLineEdit* textField(const QString& label, const QString& name, QWidget* parent, QLayout* into)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    auto* frame = new AppFieldFrame(appFieldDecoration(label), edit, parent);
    // The layout gets the frame, while the caller gets the editor inside it to read and fill.
    into->addWidget(frame);
    return edit;
}

QLabel* errorLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps a "<" in a message as it is instead of reading it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #C62828; font-size: 12px; padding-left: 14px;"));
    label->hide();
    return label;
}

// The optional decides whether the line shows, not its text: nullopt clears and hides it, while an
// empty string would show a blank line.
void showFieldError(QLabel* label, const std::optional<QString>& error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

void restrictToPhone(QLineEdit* field)
{
    field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Pasted text is checked too: "+39 (055) 12" passes, "055x" is refused. The star accepts an
    // empty field, so a number can be erased. The field owns the validator.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d\\+\\-\\s\\(\\)]*")), field));
}

QList<AppDropdownEntry> sizeEntries(const AppLocalizations& t)
{
    QList<AppDropdownEntry> sizes { { QString(), t.teamSizeNotSet(), QIcon(), true } };
    for (const char* s : { "XS", "S", "M", "L", "XL", "XXL", "3XL", "4XL" })
        sizes << AppDropdownEntry { QString::fromLatin1(s), QString::fromLatin1(s), QIcon(), false };
    return sizes;
}

QString capitals(const QString& text)
{
    // The language code goes along because capitals differ by language: Turkish turns "i" into
    // "İ".
    return LocaleCase::upper(AppLocale::effectiveCode(), text);
}

ContactFields addContactFields(QWidget* host, QLayout* into, const QString& namePrefix, const AppLocalizations& t,
    const QString& email, const QString& phone)
{
    ContactFields fields;
    fields.email = textField(t.teamColEmail(), namePrefix + QStringLiteral("Email"), host, into);
    const QColor iconColor(0x60, 0x7D, 0x8B);
    fields.email->addAction(AppIcon::icon(AppIconKind::email, iconColor, 18), QLineEdit::LeadingPosition);
    // The text keeps the birth-date field's distance from its icon.
    fields.email->setTextMargins(5, 0, 0, 0);
    fields.email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    fields.email->setText(email);
    fields.emailError = errorLabel(namePrefix + QStringLiteral("EmailError"), host);
    into->addWidget(fields.emailError);
    fields.phone = textField(t.teamFieldPhoneNumber(), namePrefix + QStringLiteral("Phone"), host, into);
    fields.phone->addAction(AppIcon::icon(AppIconKind::phone, iconColor, 18), QLineEdit::LeadingPosition);
    fields.phone->setTextMargins(5, 0, 0, 0);
    restrictToPhone(fields.phone);
    fields.phone->setText(phone);
    fields.phoneError = errorLabel(namePrefix + QStringLiteral("PhoneError"), host);
    into->addWidget(fields.phoneError);
    QLabel* emailError = fields.emailError;
    QLabel* phoneError = fields.phoneError;
    // textEdited fires for the user's typing but not for setText, so filling a field from code
    // leaves its error standing. The label is the context object, so the connection ends when the
    // label is destroyed.
    QObject::connect(fields.email, &QLineEdit::textEdited, emailError, [emailError] { showFieldError(emailError, std::nullopt); });
    QObject::connect(fields.phone, &QLineEdit::textEdited, phoneError, [phoneError] { showFieldError(phoneError, std::nullopt); });
    return fields;
}

FooterButtons addFooterButtons(BottomSheet* sheet, const QString& namePrefix)
{
    FooterButtons buttons;
    buttons.cancel = new QPushButton(capitals(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), sheet);
    buttons.cancel->setObjectName(namePrefix + QStringLiteral("Cancel"));
    buttons.cancel->setProperty("look", QStringLiteral("outlined"));
    buttons.save = new QPushButton(capitals(AlertDialog::standardLabel(QDialogButtonBox::Save)), sheet);
    buttons.save->setObjectName(namePrefix + QStringLiteral("Save"));
    buttons.save->setProperty("look", QStringLiteral("filled"));
    for (QPushButton* button : { buttons.cancel, buttons.save }) {
        button->setMinimumHeight(42);
        // In a dialog, Enter typed in a field can press an auto-default button; this keeps both
        // buttons out of that.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        sheet->footer()->addWidget(button, 1);
    }
    return buttons;
}

} // namespace RosterFormParts
