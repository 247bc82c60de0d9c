#pragma once

#include "widgets/AppDropdown.h"

#include <QList>
#include <QString>
#include <optional>

class AppLocalizations;
class BottomSheet;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the player and staff forms share, so both look and check alike.
namespace RosterFormParts {

// A text field in the application's labelled frame, added to `into`.
QLineEdit* textField(const QString& label, const QString& name, QWidget* parent, QLayout* into);
// The red line under a field; hidden while it has no text.
QLabel* errorLabel(const QString& name, QWidget* parent);
void showFieldError(QLabel* label, const std::optional<QString>& error);
// Lets through digits, "+", "-", spaces and brackets only.
void restrictToPhone(QLineEdit* field);
// "Not specified", then XS to 4XL.
QList<AppDropdownEntry> sizeEntries(const AppLocalizations& texts);
// A dialog button's label in capitals, in the language in effect.
QString capitals(const QString& text);

// The e-mail and phone fields with the error line under each; typing in a field
// takes its error away.
struct ContactFields {
    QLineEdit* email = nullptr;
    QLabel* emailError = nullptr;
    QLineEdit* phone = nullptr;
    QLabel* phoneError = nullptr;
};
ContactFields addContactFields(QWidget* host, QLayout* into, const QString& namePrefix, const AppLocalizations& texts,
    const QString& email, const QString& phone);

struct FooterButtons {
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};
// The sheet's cancel and save buttons, side by side in its footer.
FooterButtons addFooterButtons(BottomSheet* sheet, const QString& namePrefix);

} // namespace RosterFormParts
