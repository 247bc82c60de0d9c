/*
 * Shows a modal form of four percentage targets and hands back what was typed as a
 * MatchObjectives. The constructor builds each field through addField, which stores the new edit
 * in its member, and keeps the incoming targets in openedWith_ as the fallback for text that gives
 * no number. OK and Cancel only end the dialog. The caller then asks values() and
 * saveAsTeamDefault(), which read the widgets as they stand, so the dialog has to be alive at that
 * point.
 */
#include "features/stats/analysis/ObjectivesEditorDialog.h"

#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/stats/analysis/MatchObjectivesRules.h"
#include "widgets/AppColors.h"
#include "widgets/AppFieldFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A sign, digits and one decimal separator ("," or "."), blanks around allowed.
const QRegularExpression kTypedNumber(QStringLiteral("\\s*[-+]?[0-9]{0,6}([.,][0-9]{0,3})?\\s*"));

} // namespace

ObjectivesEditorDialog::ObjectivesEditorDialog(const MatchObjectives& current, bool offerTeamDefault,
                                               const AppLocalizations& texts, QWidget* parent)
    : QDialog(parent), openedWith_(current)
{
    setWindowTitle(texts.statsPanelTargets());
    setModal(true);
    setMinimumWidth(360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* heading = new QLabel(windowTitle(), this);
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    // Only the fields go into the scroll area. The heading and the buttons belong to the outer
    // layout, so they stay in view when the window is too low for the whole form.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);

    auto* caption = new QLabel(texts.statsObjServeRange(), content);
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::color(AppColors::muted).name()));
    fields->addWidget(caption);

    auto* range = new QHBoxLayout;
    range->setSpacing(12);
    range->addWidget(addField(texts.statsMin(), current.serveEffMin, content, serveMin_));
    range->addWidget(addField(texts.statsMax(), current.serveEffMax, content, serveMax_));
    fields->addLayout(range);
    fields->addWidget(addField(texts.statsObjReceptionMin(), current.receptionEffMin, content, receptionMin_));
    fields->addWidget(addField(texts.statsObjAttackMin(), current.attackEffMin, content, attackMin_));

    // Without the offer teamDefault_ stays null, which saveAsTeamDefault() reads as "no". When the
    // box is there it starts unchecked, so the team's default changes only if the user asks for
    // it.
    if (offerTeamDefault) {
        teamDefault_ = new QCheckBox(texts.statsObjSaveDefault(), content);
        teamDefault_->setChecked(false);
        teamDefault_->setLayoutDirection(Qt::LeftToRight);
        fields->addWidget(teamDefault_);
    }
    fields->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(LocaleCase::upper(texts, texts.commonCancel()), this);
    cancel_->setFlat(true);
    // Push buttons in a dialog are auto-default, so a focused Cancel would take the Enter key.
    // Switching that off leaves Enter to the OK button.
    cancel_->setAutoDefault(false);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #263238; border: none; padding: 8px 14px; font-weight: 600; }"
        "QPushButton:hover { background: #ECEFF1; border-radius: 18px; }"));
    confirm_ = new QPushButton(LocaleCase::upper(texts, texts.commonOk()), this);
    confirm_->setDefault(true);
    confirm_->setCursor(Qt::PointingHandCursor);
    confirm_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #263238; color: white; border: none; border-radius: 18px;"
        " padding: 8px 20px; font-weight: 600; }"
        "QPushButton:hover { background: #37474F; }"));
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    // The first field starts focused with its text selected, so typing replaces the value at once.
    // This has to follow the addField calls, which give serveMin_ its edit.
    serveMin_->setFocus();
    serveMin_->selectAll();
}

// Answers the outer frame for the caller's layout and hands the edit itself back through the
// reference, so one call both places a field and fills its member.
QWidget* ObjectivesEditorDialog::addField(const QString& label, double value, QWidget* parent, QLineEdit*& edit)
{
    // The edit and its "%" suffix share one outlined frame.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    edit = new QLineEdit(MatchObjectivesRules::editorText(value), box);
    // Each part of the pattern is optional, so an empty field or a lone "-" is accepted while
    // typing; values() has to cope with both. "-12,5" passes, while "12.3456" is stopped at the
    // fourth decimal.
    edit->setValidator(new QRegularExpressionValidator(kTypedNumber, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 15px; }"));
    edit->setAccessibleName(label);
    row->addWidget(edit, 1);
    auto* suffix = new QLabel(QStringLiteral("%"), box);
    suffix->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::color(AppColors::muted).name()));
    row->addWidget(suffix);
    auto* frame = new AppFieldFrame(appFieldDecoration(label), box, parent);
    // The frame is a separate widget around the edit, so it is told to repaint on each text
    // change. The empty qOverload picks the update() without arguments, and the signal's text is
    // dropped.
    connect(edit, &QLineEdit::textChanged, frame, qOverload<>(&QWidget::update));
    return frame;
}

MatchObjectives ObjectivesEditorDialog::values() const
{
    MatchObjectives out;
    // Each text is paired with the opening value of the same target, never with another field's,
    // so one unreadable field does not disturb the other three.
    out.serveEffMin = MatchObjectivesRules::fieldValue(serveMin_->text(), openedWith_.serveEffMin);
    out.serveEffMax = MatchObjectivesRules::fieldValue(serveMax_->text(), openedWith_.serveEffMax);
    out.receptionEffMin = MatchObjectivesRules::fieldValue(receptionMin_->text(), openedWith_.receptionEffMin);
    out.attackEffMin = MatchObjectivesRules::fieldValue(attackMin_->text(), openedWith_.attackEffMin);
    return out;
}

bool ObjectivesEditorDialog::saveAsTeamDefault() const { return teamDefault_ && teamDefault_->isChecked(); }
