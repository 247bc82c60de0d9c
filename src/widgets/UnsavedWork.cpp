/*
 * Asks the unsaved-work question as an AlertDialog with three answers. The call only opens the
 * dialog; the user's choice reaches the caller later, through the callbacks tied to the two
 * leaving buttons.
 */
#include "widgets/UnsavedWork.h"

#include "l10n/AppLocale.h"
#include "l10n/LocaleCase.h"
#include "widgets/AlertDialog.h"

#include <QColor>

namespace {

constexpr QRgb kLeaveRed = 0xFFD32F2F;

} // namespace

void UnsavedWork::ask(QWidget* page, const Question& question, std::function<void()> leaveWithoutSaving,
                      std::function<void()> saveAndLeave)
{
    auto* dialog = new AlertDialog(question.title, question.body, page);
    dialog->setObjectName(question.name);
    // Nobody keeps the pointer, so the dialog has to free itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString cancel = LocaleCase::upper(AppLocale::textsOf(page), AlertDialog::standardLabel(QDialogButtonBox::Cancel));
    // Staying needs no work, hence the empty callback.
    dialog->addButton(cancel, AlertDialog::ButtonStyle::text, [] {});
    dialog->addButton(question.leaveLabel, AlertDialog::ButtonStyle::text, std::move(leaveWithoutSaving),
                      QColor::fromRgba(kLeaveRed));
    dialog->addButton(question.saveLabel, AlertDialog::ButtonStyle::filled, std::move(saveAndLeave));
    dialog->open();
}
