/*
 * Asks for a new count for one player, skill, rating and set in a small modal dialog. The
 * constructor builds the form from the subject and wires Cancel to reject() and Save to submit(),
 * which parses the field and accepts only when it holds a count. The caller reads the result from
 * count() afterwards; nothing is written to the match here.
 */
#include "features/stats/StatsCountEditorDialog.h"

#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"
#include "logic/stats/ManualCountEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

} // namespace

StatsCountEditorDialog::StatsCountEditorDialog(const Subject& subject, const AppLocalizations& texts, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(texts.statsEditValue(
        LocaleCase::upper(texts, DomainLabels::skill(texts, subject.skill)), evaluationSymbol(subject.rating)));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // The dialog follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(4);

    // The heading repeats the window title inside the dialog, so both come from the same string.
    auto* heading = new QLabel(windowTitle(), this);
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    layout->addSpacing(12);

    auto* player = new QLabel(texts.statsPlayerSnack(QString::number(subject.shirtNumber), subject.playerName), this);
    // Plain text shows a player name exactly as entered, even when it contains markup characters.
    player->setTextFormat(Qt::PlainText);
    QFont bold = player->font();
    bold.setBold(true);
    player->setFont(bold);
    layout->addWidget(player);

    auto* set = new QLabel(texts.statsSetColon(subject.setNumber), this);
    set->setTextFormat(Qt::PlainText);
    layout->addWidget(set);
    layout->addSpacing(20);

    auto* caption = new QLabel(texts.statsNewCount(), this);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px;"));
    layout->addWidget(caption);

    field_ = new QLineEdit(QString::number(subject.currentCount), this);
    field_->setPlaceholderText(texts.statsNewCount());
    // The pattern accepts ASCII digits only. It also accepts zero digits so the user can clear the
    // field while typing; submit() is what turns an empty field away.
    field_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(ManualCountEdit::kMaxDigits)), field_));
    field_->setMaxLength(ManualCountEdit::kMaxDigits);
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->addAction(AppIcon::icon(AppIconKind::edit, QColor(0x60, 0x7D, 0x8B), 18), QLineEdit::LeadingPosition);
    field_->setMinimumWidth(260);
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #90A4AE; border-radius: 4px; padding: 8px 6px; font-size: 16px; }"
                       "QLineEdit:focus { border: 2px solid #263238; }"));
    // The current count starts selected, so the first digit typed replaces it instead of being
    // added to it.
    field_->selectAll();
    layout->addWidget(field_);
    layout->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(LocaleCase::upper(texts, texts.commonCancel()), this);
    cancel_->setFlat(true);
    // Keeps Save the default button, and so the target of Enter, when the focus moves to Cancel.
    cancel_->setAutoDefault(false);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setStyleSheet(
        QStringLiteral("QPushButton { color: #263238; border: none; padding: 8px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: #ECEFF1; border-radius: 18px; }"));
    save_ = new QPushButton(LocaleCase::upper(texts, texts.commonSave()), this);
    save_->setDefault(true);
    save_->setCursor(Qt::PointingHandCursor);
    save_->setStyleSheet(
        QStringLiteral("QPushButton { background: #263238; color: white; border: none; border-radius: 18px;"
                       " padding: 8px 20px; font-weight: 600; }"
                       "QPushButton:hover { background: #37474F; }"));
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &StatsCountEditorDialog::submit);
    field_->setFocus();
}

// An unparsable field leaves the dialog open and count_ untouched. The value is stored before
// accept(), so handlers of the accepted signal can already read it; after a cancel count() stays
// empty.
void StatsCountEditorDialog::submit()
{
    const auto typed = ManualCountEdit::parseCount(field_->text());
    if (!typed)
        return;
    count_ = typed;
    accept();
}
