/*
 * Builds the modal form in which the time of a video mark is typed, changed or taken away. The
 * constructor does all the wiring: typed text is reformatted while it is edited, and Save and
 * Remove close the dialog before they emit their signal, so a receiver runs with the form already
 * hidden. The text goes out as it stands in the field, neither parsed nor stored here. Cancel
 * rejects the dialog and emits neither of the two signals.
 */
#include "features/scouting/ActionListTimeDialog.h"

#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/actions/VideoTimeText.h"
#include "logic/video/VideoLinks.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* textButton(const QString& label, const QString& color, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setCursor(Qt::PointingHandCursor);
    // A focused auto-default button would take Enter over from the dialog's default button; with
    // this off, Enter stays with Save.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " border-radius: 18px; padding: 9px 14px; font-weight: bold; }"
                                         "QPushButton:hover { background: rgba(38,50,56,0.08); }")
                              .arg(color));
    return button;
}

} // namespace

ActionListTimeDialog::ActionListTimeDialog(
    const AppLocalizations& t, Subject subject, std::optional<int> currentSecond, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("videoTimeDialog"));
    setWindowTitle(t.scoutVideoTimeTitle());
    // Closing only schedules the deletion for a later pass of the event loop, which is why the
    // handlers below can still emit after accept().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(520);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(12);
    auto* heading = new QLabel(t.scoutVideoTimeTitle(), this);
    heading->setObjectName(QStringLiteral("videoTimeTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("color: #263238; font-size: 20px; font-weight: 600;"));
    column->addWidget(heading);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("videoTimeField"));
    field_->setPlaceholderText(t.scoutVideoTimeHint());
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->setText(currentSecond ? formatVideoTime(*currentSecond) : QString());
    field_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 18px; padding: 8px 10px; border: 1px solid #CFD8DC;"
                                         " border-radius: 8px; background: #F8F9FA; }"
                                         "QLineEdit:focus { border: 2px solid #263238; }"));
    // textEdited reports the user's edits only, not setText(), so writing the formatted text back
    // does not run this handler again.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString shown = VideoTimeText::formatTyped(text);
        if (shown != text)
            field_->setText(shown);
        // The cursor goes to the end after each edit, even one made in the middle, because the
        // colons may have moved since.
        field_->setCursorPosition(int(field_->text().size()));
    });
    column->addWidget(field_);

    auto* help
        = new QLabel(subject == Subject::action ? t.scoutVideoTimeHelpAction() : t.scoutVideoTimeHelpPoint(), this);
    help->setObjectName(QStringLiteral("videoTimeHelp"));
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    column->addWidget(help);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    // The test is for a value being present, not for a non-zero one: a mark at second 0 still gets
    // the Remove button.
    if (currentSecond) {
        remove_ = textButton(t.scoutVideoTimeRemove(), QStringLiteral("#D32F2F"), this);
        remove_->setObjectName(QStringLiteral("videoTimeRemove"));
        connect(remove_, &QPushButton::clicked, this, [this] {
            accept();
            Q_EMIT removeRequested();
        });
        buttons->addWidget(remove_);
    }
    buttons->addStretch(1);
    cancel_ = textButton(
        LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AppColors::color(AppColors::seed).name(), this);
    cancel_->setObjectName(QStringLiteral("videoTimeCancel"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    save_ = new QPushButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Save)), this);
    save_->setObjectName(QStringLiteral("videoTimeSave"));
    save_->setCursor(Qt::PointingHandCursor);
    save_->setDefault(true);
    save_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: none;"
                                        " border-radius: 18px; padding: 9px 18px; font-weight: bold; }"));
    connect(save_, &QPushButton::clicked, this, [this] {
        // The field is read before the dialog closes; the signal then carries this copy.
        const QString text = field_->text();
        accept();
        Q_EMIT saveRequested(text);
    });
    buttons->addWidget(save_);
    column->addLayout(buttons);

    field_->setFocus();
}
