/*
 * Asks the user for one line of text in a modal dialog and hands the result to a callback. The
 * constructor builds the dialog from a Look, leaving out parts whose text is empty, and openDialog
 * shows it without blocking. Every way out passes through answer_: confirm gives the text, reject
 * gives an empty optional. TrimmedLengthValidator and the counter both measure the text without
 * the blanks around it, so they agree on what fits.
 */
#include "features/data_management/HubTextDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Refuses a sign beyond the limit, not counting blanks around the text: a code
// pasted with a blank before or after it still fits.
class TrimmedLengthValidator : public QValidator {
public:
    TrimmedLengthValidator(int limit, QObject* parent)
        : QValidator(parent)
        , limit_(limit)
    {
    }
    // Invalid makes the line edit refuse the change. With a limit of 6, " ABC123 " has 8 signs but
    // 6 after trimming and passes, while "ABC1234" is refused. Empty text is acceptable, so Enter
    // works in an empty field too.
    State validate(QString& input, int&) const override
    {
        return input.trimmed().size() <= limit_ ? Acceptable : Invalid;
    }

private:
    int limit_;
};

} // namespace

HubTextDialog::HubTextDialog(const Look& look, Answer answer, QWidget* parent)
    : QDialog(parent)
{
    // The answer is tied to the parent if there is one and otherwise to the dialog itself. It is
    // moved, so the parameter must not be used after this.
    answer_.bind(parent ? static_cast<QObject*>(parent) : static_cast<QObject*>(this), std::move(answer));
    setObjectName(QStringLiteral("hub-text-dialog"));
    // The dialog deletes itself when closed, so it has to be created with new, and pointers to it
    // are stale afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(look.title);
    const AppLocalizations& t = AppLocale::textsOf(parent ? parent : this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto* heading = new QLabel(look.title, this);
    heading->setObjectName(QStringLiteral("hub-text-title"));
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600; color: #263238;"));
    column->addWidget(heading);
    if (!look.body.isEmpty()) {
        auto* body = new QLabel(look.body, this);
        body->setObjectName(QStringLiteral("hub-text-body"));
        body->setWordWrap(true);
        body->setTextFormat(Qt::PlainText); // it quotes names the user typed
        body->setStyleSheet(QStringLiteral("color: #455A64; font-size: 14px;"));
        column->addWidget(body);
    }
    if (!look.label.isEmpty()) {
        auto* label = new QLabel(look.label, this);
        label->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px; font-weight: 600;"));
        column->addWidget(label);
    }
    field_ = new QLineEdit(look.initial, this);
    field_->setObjectName(QStringLiteral("hub-text-field"));
    field_->setPlaceholderText(look.hint);
    // Without a label, the hint names the field for a screen reader.
    field_->setAccessibleName(look.label.isEmpty() ? look.hint : look.label);
    field_->setMinimumHeight(look.code ? 52 : 40);
    field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #B0BEC5; border-radius: 8px; padding: 4px 10px;"
                                         " background: white; }"
                                         "QLineEdit:focus { border: 2px solid #1565C0; }"));
    // A limit of zero or less means no limit, and then there is no counter either. A validator is
    // used because QLineEdit's own maximum length would count the blanks as well.
    if (look.maxLength > 0)
        field_->setValidator(new TrimmedLengthValidator(look.maxLength, field_));
    // These are hints to an input method such as an on-screen keyboard; they don't change letters
    // typed on a hardware keyboard.
    if (look.capitals)
        field_->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    if (look.code) {
        QFont font = field_->font();
        font.setPixelSize(22);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        field_->setFont(font);
        field_->setAlignment(Qt::AlignCenter);
    }
    column->addWidget(field_);
    if (look.maxLength > 0) {
        counter_ = new QLabel(this);
        counter_->setObjectName(QStringLiteral("hub-text-counter"));
        counter_->setAlignment(Qt::AlignRight);
        counter_->setStyleSheet(QStringLiteral("color: #78909C; font-size: 11px;"));
        // The limit is copied because the lambda lives on with the dialog, while look is only a
        // reference for the constructor.
        const int limit = look.maxLength;
        auto count = [this, limit] {
            counter_->setText(QStringLiteral("%1/%2").arg(field_->text().trimmed().size()).arg(limit));
        };
        // The initial text was set before the connection below, so its count has to be written
        // once by hand: " AB " with a limit of 6 shows "2/6".
        count();
        connect(field_, &QLineEdit::textChanged, this, count);
        column->addWidget(counter_);
    }
    if (!look.help.isEmpty()) {
        auto* help = new QLabel(look.help, this);
        help->setObjectName(QStringLiteral("hub-text-help"));
        help->setWordWrap(true);
        help->setTextFormat(Qt::PlainText);
        help->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
        column->addWidget(help);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(t.commonCancel(), this);
    cancel_->setObjectName(QStringLiteral("hub-text-cancel"));
    cancel_->setProperty("look", QStringLiteral("text"));
    // In a QDialog, Enter presses the default button, and an auto-default one can take that role.
    // With it off for both buttons, Enter in the field acts only through returnPressed and can't
    // set off Cancel.
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(look.confirmLabel, this);
    confirm_->setObjectName(QStringLiteral("hub-text-confirm"));
    confirm_->setAutoDefault(false);
    // A colour left unset is invalid in Qt, and the app's seed colour then stands in.
    const QColor fill = look.confirmColor.isValid() ? look.confirmColor : AppColors::color(AppColors::seed);
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                                           " padding: 9px 18px; font-weight: bold; }")
                                .arg(fill.name()));
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    setMinimumWidth(400);
    setMaximumWidth(560);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &HubTextDialog::confirm);
    connect(field_, &QLineEdit::returnPressed, this, &HubTextDialog::confirm);
}

void HubTextDialog::openDialog()
{
    // open returns at once, so the result arrives through the answer and not as a return value.
    open();
    field_->setFocus(Qt::OtherFocusReason);
}

void HubTextDialog::confirm()
{
    const QString text = field_->text();
    // The text goes out as typed, including blanks around it that the limit and counter ignored,
    // so the receiver has to trim it. Closing is passed along as a step for give to run.
    answer_.give(text, [this] { accept(); });
}

// Cancel, Escape and closing the window all arrive here, since QDialog routes them to this virtual
// method. The empty optional tells them apart from confirming an empty text.
void HubTextDialog::reject()
{
    // The base class is named on purpose: a plain reject() would call this method again.
    answer_.give(std::nullopt, [this] { QDialog::reject(); });
}
