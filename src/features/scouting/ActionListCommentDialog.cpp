/*
 * Builds a modal dialog around one length-limited text field and hands its trimmed text back
 * through a signal. One of two static presets supplies a Layout for a comment or a rating
 * suggestion, and the constructor turns that Layout into widgets. After that, each text change
 * runs enforceLimit() and then fitHeight(), which work on the same field with the limits fixed at
 * construction. Cancel rejects without emitting sendRequested. The dialog deletes itself on
 * closing, so a caller must not use its pointer afterwards.
 */
#include "features/scouting/ActionListCommentDialog.h"

#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/actions/ActionReference.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kCommentMaxLength = 500;
constexpr int kSuggestionNoteMaxLength = 300;
} // namespace

// Fills Layout by position, so a change to the order of its members has to be repeated here and in
// suggestionLayout(). The field starts two lines high and grows to five.
ActionListCommentDialog::Layout ActionListCommentDialog::commentLayout(const AppLocalizations& t, const QString& header)
{
    return { t.scoutCommentTitle(), header, true, t.scoutCommentHint(), 2, 5, kCommentMaxLength };
}

ActionListCommentDialog::Layout ActionListCommentDialog::suggestionLayout(
    const AppLocalizations& t, const QString& suggestion)
{
    return { t.scoutEvalSuggestTitle(), suggestion, false, t.scoutEvalSuggestNote(), 1, 4, kSuggestionNoteMaxLength };
}

ActionListCommentDialog::ActionListCommentDialog(const AppLocalizations& t, const Layout& layout, QWidget* parent)
    : QDialog(parent)
    , minLines_(std::max(1, layout.minLines))
    , maxLines_(std::max(layout.minLines, layout.maxLines))
    , maxLength_(layout.maxLength)
{
    setObjectName(QStringLiteral("chatMessageDialog"));
    setWindowTitle(layout.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(560);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(12);
    auto* heading = new QLabel(layout.title, this);
    heading->setObjectName(QStringLiteral("chatMessageTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("color: #263238; font-size: 20px; font-weight: 600;"));
    column->addWidget(heading);

    lead_ = new QLabel(layout.lead, this);
    lead_->setObjectName(QStringLiteral("chatMessageLead"));
    lead_->setTextFormat(Qt::PlainText); // holds player names
    lead_->setWordWrap(true);
    lead_->setStyleSheet(layout.leadBold ? QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;")
                                         : QStringLiteral("color: #37474F; font-size: 14px;"));
    column->addWidget(lead_);

    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("chatMessageField"));
    field_->setPlaceholderText(layout.hint);
    // Tab moves on to the buttons instead of typing a tab character into the message.
    field_->setTabChangesFocus(true);
    field_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { font-size: 14px; padding: 4px 6px; border: 1px solid #CFD8DC;"
                       " border-radius: 8px; background: #F8F9FA; }"
                       "QPlainTextEdit:focus { border: 2px solid #263238; }"));
    // The order matters: enforceLimit() replaces the text with the field's signals blocked, so no
    // second textChanged follows and the height must be fitted after the cut. The handler also
    // writes to counter_, which is created further down, so no text may be put into the field
    // before that.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        fitHeight();
    });
    column->addWidget(field_);

    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("chatMessageCounter"));
    counter_->setAlignment(Qt::AlignRight);
    counter_->setStyleSheet(QStringLiteral("color: #78909C; font-size: 11px;"));
    column->addWidget(counter_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel_->setObjectName(QStringLiteral("chatMessageCancel"));
    // A QPushButton in a QDialog is auto-default unless told otherwise, and Enter could then press
    // it.
    cancel_->setAutoDefault(false);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #263238; border: none;"
                                          " border-radius: 18px; padding: 9px 14px; font-weight: bold; }"
                                          "QPushButton:hover { background: rgba(38,50,56,0.08); }"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    send_ = new QPushButton(t.scoutCommentSend(), this);
    send_->setObjectName(QStringLiteral("chatMessageSend"));
    send_->setAutoDefault(false);
    send_->setCursor(Qt::PointingHandCursor);
    send_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: none;"
                                        " border-radius: 18px; padding: 9px 18px; font-weight: bold; }"));
    // The text is taken before the dialog closes. WA_DeleteOnClose deletes through deleteLater(),
    // so the object still exists for the signal after accept(). A blank field is sent too, as an
    // empty string.
    connect(send_, &QPushButton::clicked, this, [this] {
        const QString text = field_->toPlainText().trimmed();
        accept();
        Q_EMIT sendRequested(text);
    });
    buttons->addWidget(send_);
    column->addLayout(buttons);

    // Nothing has been typed yet, so no textChanged has set the counter or the height; these calls
    // give the first state, such as "0/500".
    enforceLimit();
    fitHeight();
    field_->setFocus();
}

void ActionListCommentDialog::enforceLimit()
{
    const QString text = field_->toPlainText();
    if (text.size() > maxLength_) {
        const QString kept = ActionReference::cutAtCodePoint(text, maxLength_);
        // Without the blocker setPlainText() would emit textChanged and enter this method again.
        // Replacing the text also puts the cursor at the start, hence the move to the end.
        const QSignalBlocker block(field_);
        field_->setPlainText(kept);
        field_->moveCursor(QTextCursor::End);
    }
    // Reads the field again so that the count is the one after a cut. It counts UTF-16 units, so
    // an emoji outside the basic plane adds two.
    counter_->setText(QStringLiteral("%1/%2").arg(field_->toPlainText().size()).arg(maxLength_));
}

void ActionListCommentDialog::fitHeight()
{
    // Grows with the text from the least to the most lines, then scrolls.
    int lines = 0;
    // A block is one paragraph and may wrap over several lines. A paragraph wrapped to three lines
    // plus an empty one gives 4; a block not laid out yet counts as one line.
    for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // With the comment preset (2 to 5) a single line still gets the height of two, and seven lines
    // get the height of five.
    lines = std::clamp(lines, minLines_, maxLines_);
    const int lineHeight = field_->fontMetrics().lineSpacing();
    const QMargins margins = field_->contentsMargins();
    const int frame = 2 * field_->frameWidth() + int(field_->document()->documentMargin() * 2) + margins.top()
        + margins.bottom() + 10;
    field_->setFixedHeight(lines * lineHeight + frame);
}
