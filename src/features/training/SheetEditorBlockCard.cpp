/*
 * Builds the editable card for one block of a training sheet, with a row for each of its
 * exercises. Phase changes are written straight into the block the card holds, which block() gives
 * back. Opening, removing, moving or adding an exercise and deleting the block leave the card only
 * as signals, with exercises named by index. Those indices are fixed in the constructor and the
 * card has no way to renumber them, so after a change to the exercise list it has to be built
 * again. A row cuts its summary afresh from the full text at each resize.
 */
#include "features/training/SheetEditorBlockCard.h"

#include "core/AppIcon.h"
#include "features/training/PhaseEntries.h"
#include "features/training/SheetEditorFields.h"
#include "features/training/SheetSectionList.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TrainingLabels.h"
#include "widgets/AppColors.h"
#include "widgets/AppDropdown.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr QRgb kDanger = 0xFFE53935;

// The text cut to `lines` lines of `width`, the last one ending with an ellipsis
// when the text goes on.
QString cutToLines(const QString& text, const QFont& font, int width, int lines)
{
    // A label that has not been laid out yet can have no width; the whole text is kept then,
    // rather than reduced to an ellipsis.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString result;
    for (int i = 0; i < lines; ++i) {
        // createLine() gives an invalid line once the text is used up, which ends the loop early
        // for a text shorter than `lines` lines.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The range includes the space at which the line wrapped, so the joined parts read like
        // the original text and the label can wrap them again by itself.
        const QString part = text.mid(line.textStart(), line.textLength());
        const bool last = i == lines - 1;
        // With two lines and a text of 100 characters, where the second line covers 40 to 79, 80 <
        // 100 holds: everything from 40 on is then elided to one width. Eliding only the line's
        // own part would add no ellipsis, as that part already fits.
        if (last && line.textStart() + line.textLength() < text.size()) {
            const QString rest = text.mid(line.textStart());
            result += QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        } else {
            result += part;
        }
    }
    layout.endLayout();
    return result;
}

// The summary under an exercise's name: wrapped, and never taller than two lines
// whatever the length of the description it holds, so the row stays a compact tile.
class TwoLineLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Layouts ask for the height through any of these three functions, so the same cap sits on
    // each; the width is left as QLabel reports it.
    int heightForWidth(int width) const override { return std::min(QLabel::heightForWidth(width), cap()); }
    QSize sizeHint() const override { return capped(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return capped(QLabel::minimumSizeHint()); }

private:
    int cap() const
    {
        // Worked out from the current font on each call, so it follows the size set by the style
        // sheet. A line spacing of 15 without margins gives a cap of 30.
        const QMargins m = contentsMargins();
        return 2 * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
    }
    QSize capped(QSize size) const { return { size.width(), std::min(size.height(), cap()) }; }
};

} // namespace

SheetEditorExerciseRow::SheetEditorExerciseRow(const SheetExercise& exercise, const QString& summary, QWidget* parent)
    : QFrame(parent)
    , summary_(summary)
{
    setObjectName(QStringLiteral("editor-exercise"));
    // The row must be able to take the focus by Tab as well as by click, or keyPressEvent() and
    // the focus border would not work from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    // The selectors name the row itself, so the background and the border are not inherited by the
    // labels and the button inside it.
    setStyleSheet(QStringLiteral("#editor-exercise { background: #F7F9FB; border-radius: 10px; }"
                                 "#editor-exercise:hover { background: %1; }"
                                 "#editor-exercise:focus { border: 2px solid %2; }")
            .arg(QColor::fromRgba(AppColors::hoverTint).name(), QColor::fromRgba(AppColors::focusBlue).name()));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 4, 8);
    row->setSpacing(6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(exercise.name, this);
    title_->setObjectName(QStringLiteral("editor-exercise-name"));
    // Names are typed by users: as plain text, a name that contains markup is shown as it was
    // written. The summary below is treated the same way.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent;")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    texts->addWidget(title_);
    subtitle_ = new TwoLineLabel(this);
    subtitle_->setObjectName(QStringLiteral("editor-exercise-summary"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
            .arg(QColor::fromRgba(AppColors::helpText).name()));
    // With the width hint ignored, a long summary cannot widen the row. The layout decides the
    // width and fitSummary() cuts the text to it.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_->setVisible(!summary_.isEmpty());
    // The full text stands here until the first resize gives the label a real width to cut to.
    subtitle_->setText(summary_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    remove_ = new QToolButton(this);
    remove_->setObjectName(QStringLiteral("editor-exercise-remove"));
    remove_->setIcon(AppIcon::icon(AppIconKind::close, QColor::fromRgba(kDanger), 20));
    remove_->setIconSize(QSize(20, 20));
    remove_->setAutoRaise(true);
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setToolTip(t.trainRemoveExerciseTooltip());
    remove_->setAccessibleName(t.trainRemoveExerciseTooltip());
    connect(remove_, &QToolButton::clicked, this, &SheetEditorExerciseRow::removeRequested);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

void SheetEditorExerciseRow::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the release that opens the exercise comes back to the row.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void SheetEditorExerciseRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row does not open it, so a press can be cancelled by moving the
    // pointer away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT opened();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SheetEditorExerciseRow::keyPressEvent(QKeyEvent* event)
{
    // These keys do what a click does and stop here; other keys go on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT opened();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SheetEditorExerciseRow::resizeEvent(QResizeEvent* event)
{
    // The row's layout handles a resize before this event is delivered, so the label already has
    // its new width when the summary is cut.
    QFrame::resizeEvent(event);
    fitSummary();
}

void SheetEditorExerciseRow::fitSummary()
{
    if (summary_.isEmpty())
        return;
    // The cut starts from summary_ and not from the label's text, so words dropped in a narrow row
    // come back when it grows wider.
    const QString cut = cutToLines(summary_, subtitle_->font(), subtitle_->width(), 2);
    // Setting a label's text asks for a new layout, so an unchanged text is left alone to avoid
    // needless rounds of layout and resize.
    if (cut != subtitle_->text())
        subtitle_->setText(cut);
}

// The parameter is moved into block_, so the body has to read block_ and not `block`, which is
// left empty or unspecified.
SheetEditorBlockCard::SheetEditorBlockCard(SheetEditorState::Block block, bool deletable, QWidget* parent)
    : QFrame(parent)
    , block_(std::move(block))
{
    setObjectName(QStringLiteral("editor-block"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#editor-block { background: white; border: 1px solid %1; border-radius: 14px; }")
            .arg(QColor::fromRgba(AppColors::outline).name()));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    phase_ = new AppDropdown(t.trainFieldPhaseOptional(), this);
    phase_->setObjectName(QStringLiteral("editor-block-phase"));
    const QColor muted = AppColors::color(AppColors::muted);
    // The empty value means no phase and comes first; the custom marker, which opens the name
    // field, comes last, after the standard phases.
    QList<AppDropdownEntry> entries { { QString(), t.trainPhaseNone(), QIcon(), true } };
    entries << PhaseEntries::standard(t);
    entries << AppDropdownEntry { BlockEdit::kCustomMarker, t.trainPhaseOther(), AppIcon::icon(AppIconKind::add, muted, 18),
        true };
    phase_->setEntries(entries);
    // Set before the signal is connected, so showing the present choice cannot write to the block.
    phase_->setValue(block_->choice());
    connect(phase_, &AppDropdown::changed, this, [this](const QString& value) {
        // The block has to be changed first, because refreshPhaseName() reads its `custom` flag.
        block_->choosePhase(value);
        refreshPhaseName();
    });
    header->addWidget(phase_, 1);
    // Without this button delete_ stays null, and deleteButton() returns null to its callers.
    if (deletable) {
        delete_ = new QToolButton(this);
        delete_->setObjectName(QStringLiteral("editor-block-delete"));
        delete_->setIcon(AppIcon::icon(AppIconKind::bin, QColor::fromRgba(kDanger), 22));
        delete_->setIconSize(QSize(22, 22));
        delete_->setAutoRaise(true);
        delete_->setCursor(Qt::PointingHandCursor);
        delete_->setToolTip(t.trainDeleteBlockTooltip());
        delete_->setAccessibleName(t.trainDeleteBlockTooltip());
        connect(delete_, &QToolButton::clicked, this, &SheetEditorBlockCard::deleteRequested);
        header->addWidget(delete_, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    phaseName_ = SheetEditorFields::line(t.trainFieldPhaseName(), QStringLiteral("editor-block-phase-name"), this,
        t.trainPhaseNameHint());
    // The marker is an internal value and must not appear as a name. A custom block with the phase
    // "Sprint" shows "Sprint"; one whose phase is still the marker, or one with a standard phase,
    // starts with an empty field.
    phaseName_->setText(block_->phase && *block_->phase != BlockEdit::kCustomMarker && block_->custom ? *block_->phase
                                                                                                      : QString());
    // textEdited fires for typing only, not for setText(), so filling the field from code leaves
    // the block as it is.
    connect(phaseName_, &QLineEdit::textEdited, this, [this](const QString& text) { block_->setPhaseName(text); });
    // The frame goes into the column, since the field already sits inside it.
    column->addWidget(phaseNameFrame());
    refreshPhaseName();

    exercises_ = new SheetSectionList(true, t.trainDragHint(), this);
    exercises_->setObjectName(QStringLiteral("editor-block-exercises"));
    for (int i = 0; i < block_->exercises.size(); ++i) {
        const SheetExercise& exercise = block_->exercises[i];
        QStringList parts;
        for (const QString& part : { TrainingLabels::exerciseMeta(t, exercise), exercise.description.value_or(QString()),
                 exercise.note.value_or(QString()) }) {
            // Blank parts are left out so that no stray dash appears: a meta text "10 min", no
            // description and the note " slow " give "10 min — slow".
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
        }
        auto* row = new SheetEditorExerciseRow(exercise, parts.join(QStringLiteral(" \u2014 ")), this);
        // The index is captured by value, as the loop variable is gone by the time the signal
        // comes. It stays the exercise's position at the time of building.
        connect(row, &SheetEditorExerciseRow::opened, this, [this, i] { Q_EMIT exerciseOpened(i); });
        connect(row, &SheetEditorExerciseRow::removeRequested, this, [this, i] { Q_EMIT exerciseRemoveRequested(i); });
        rows_ << row;
        // addCard() gives the row a new parent inside the list; rows_ only keeps pointers for
        // access.
        exercises_->addCard(QString::number(i), row);
    }
    // The move is passed on as it is: rows_ and block_->exercises keep their old order here.
    connect(exercises_, &SheetSectionList::moved, this, &SheetEditorBlockCard::exerciseMoved);
    // An empty list is hidden so that the column leaves no gap for it.
    exercises_->setVisible(!rows_.isEmpty());
    column->addWidget(exercises_);

    addExercise_ = new QPushButton(AppIcon::icon(AppIconKind::add, AppColors::color(AppColors::seed), 18),
        t.trainAddExercise(), this);
    addExercise_->setObjectName(QStringLiteral("editor-block-add-exercise"));
    addExercise_->setProperty("look", QStringLiteral("text"));
    addExercise_->setCursor(Qt::PointingHandCursor);
    // In a dialog, an auto-default button could be pressed by Enter typed in one of the fields.
    addExercise_->setAutoDefault(false);
    connect(addExercise_, &QPushButton::clicked, this, &SheetEditorBlockCard::addExerciseRequested);
    column->addWidget(addExercise_, 0, Qt::AlignLeft);
}

QWidget* SheetEditorBlockCard::phaseNameFrame() const
{
    return SheetEditorFields::frameOf(phaseName_);
}

void SheetEditorBlockCard::refreshPhaseName()
{
    // Hiding the frame takes the label and border away together with the field.
    phaseNameFrame()->setVisible(block_->custom);
}
