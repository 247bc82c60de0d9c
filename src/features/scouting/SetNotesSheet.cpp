/*
 * Asks for free-text notes on a finished set, showing its number and score above a field that
 * starts with the notes passed in. showSheet() creates the sheet, binds the receiver and opens it.
 * Save, Skip and done() all pass through answer(), which hands the receiver either the text or
 * nullopt and then closes the sheet if it is still showing.
 */
#include "features/scouting/SetNotesSheet.h"

#include "features/scouting/LineupBarStyle.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SetNotesSheet::SetNotesSheet(int setNumber, const QString& scoreText, const QString& initialNotes, QWidget* parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("setNotesSheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);

    auto* title = LineupBarStyle::sheetTitle(t.scoutSetFinished(setNumber), this);
    title->setObjectName(QStringLiteral("setNotesTitle"));
    column()->addWidget(title);
    auto* score = new QLabel(t.scoutScoreLabel(scoreText), this);
    score->setObjectName(QStringLiteral("setNotesScore"));
    // Without this, QLabel guesses the format and could render a text that looks like markup as
    // rich text.
    score->setTextFormat(Qt::PlainText);
    score->setStyleSheet(QStringLiteral("color: #37474F; font-size: 15px; font-weight: 600;"));
    column()->addWidget(score);

    auto* label = LineupBarStyle::groupTitle(t.scoutSetNotesLabel(), this);
    column()->addSpacing(4);
    column()->addWidget(label);
    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("setNotesField"));
    field_->setPlainText(initialNotes);
    field_->setPlaceholderText(t.scoutSetNotesHint());
    // Tab moves on to the buttons instead of typing a tab character into the notes.
    field_->setTabChangesFocus(true);
    // Two to four lines high, like an outlined multi-line field.
    const int line = field_->fontMetrics().lineSpacing();
    // With a line spacing of 17, for example, the field may be 56 to 90 pixels high.
    field_->setMinimumHeight(2 * line + 22);
    field_->setMaximumHeight(4 * line + 22);
    field_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { color: #263238; background: white; border: 1px solid #90A4AE; border-radius: 8px;"
        " padding: 6px; font-size: 14px; }"
        "QPlainTextEdit:focus { border: 2px solid #263238; }"));
    label->setBuddy(field_);
    column()->addWidget(field_);

    skip_ = LineupBarStyle::outlinedButton(ScoutingTexts::capitals(t, t.commonSkip()), this);
    skip_->setObjectName(QStringLiteral("setNotesSkip"));
    save_ = LineupBarStyle::filledButton(t.scoutSaveNotes(), LineupBarStyle::Accent::ink, this);
    save_->setObjectName(QStringLiteral("setNotesSave"));
    footer()->addWidget(skip_, 1);
    footer()->addWidget(save_, 1);
    connect(skip_, &QPushButton::clicked, this, [this] { answer(std::nullopt); });
    // An emptied field is sent as an empty string, not as nullopt, so cleared notes can be told
    // apart from skipped ones.
    connect(save_, &QPushButton::clicked, this, [this] { answer(field_->toPlainText()); });
    field_->setFocus();
}

SetNotesSheet* SetNotesSheet::showSheet(QWidget* parent, int setNumber, const QString& scoreText,
    const QString& initialNotes, QObject* context, Answer onAnswer)
{
    auto* sheet = new SetNotesSheet(setNumber, scoreText, initialNotes, parent);
    // Bound before the sheet opens, so the receiver is in place for whatever answer comes first.
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

void SetNotesSheet::done(int result)
{
    // Closed any other way than by its two buttons: nothing typed is kept.
    answer(std::nullopt);
    BottomSheet::done(result);
}

void SetNotesSheet::answer(const std::optional<QString>& notes)
{
    // The visibility check leaves a sheet that is already hidden from being closed again.
    answer_.give(notes, [this] {
        if (isVisible())
            close();
    });
}
