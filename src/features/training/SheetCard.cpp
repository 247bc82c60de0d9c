/*
 * Draws one training sheet as a clickable card: a coloured type box, up to four lines of text and
 * optional play and menu buttons. The constructor composes the full texts once and keeps them in
 * members; elide writes shortened versions into the labels and runs again whenever the card is
 * resized. The card reports clicks and key presses as signals and leaves the sheet itself
 * untouched, so a changed sheet needs a new card.
 */
#include "features/training/SheetCard.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "l10n/TrainingLabels.h"
#include "logic/training/TrainingSheetList.h"
#include "widgets/AppColors.h"
#include "widgets/HeldKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kPhases = 0xFFE65100;
constexpr QRgb kGrey = 0xFF78909C;
constexpr QRgb kBorder = 0xFFCFD8DC;

// Makes a label for one line of text, still empty; elide fills it later.
QLabel* line(QWidget* parent, const QString& objectName, int pixelSize, QRgb color)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Titles and objectives are free text, so anything that looks like markup is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(color).name()));
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    label->setMinimumWidth(40);
    // Ignoring the size hint keeps a long text from widening the card: the layout decides the
    // width and elide cuts the text to it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The user's own phase names may repeat the fixed words: shown once, in order of
// first appearance.
QString phasesText(const AppLocalizations& t, const TrainingSheet& sheet)
{
    QStringList seen;
    QStringList labels;
    for (const SheetBlock& block : sheet.blocks) {
        // Blocks without a phase add nothing, and repeats are recognised by the stored word rather
        // than by its label. Phases A, B, A give two labels; if no block has a phase, the result
        // is empty and the card gets no phases line.
        if (!block.phase || block.phase->isEmpty() || seen.contains(*block.phase))
            continue;
        seen << *block.phase;
        labels << TrainingLabels::trainingPhase(t, *block.phase);
    }
    return labels.join(QStringLiteral(" \u2022 "));
}

} // namespace

QColor SheetCard::typeColor(SheetType type)
{
    // Any type other than individual takes the session colour.
    return QColor::fromRgba(type == SheetType::individual ? kIndividualColor : kSessionColor);
}

SheetCard::SheetCard(const TrainingSheet& sheet, const std::optional<QString>& playerName, bool withMenu,
    bool withPlay, QWidget* parent)
    : QFrame(parent)
    , id_(sheet.id)
{
    // The language is looked up through the parent when there is one, otherwise through the card
    // itself.
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    setObjectName(QStringLiteral("sheet-card"));
    setProperty("sheetId", sheet.id);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The rules name the card's object, so its border and background do not spread to the labels
    // inside, which are frames too.
    setStyleSheet(QStringLiteral("#sheet-card { background: white; border: 1px solid %1; border-radius: 12px; }"
                                 "#sheet-card:focus { border: 2px solid %2; }")
            .arg(QColor::fromRgba(kBorder).name(), QColor::fromRgba(AppColors::focusBlue).name()));
    const QColor color = typeColor(sheet.type);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 6, 12);
    row->setSpacing(12);

    auto* box = new QLabel(this);
    box->setObjectName(QStringLiteral("sheet-card-type"));
    box->setFixedSize(44, 44);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(color.name()));
    box->setPixmap(AppIcon::pixmap(
        sheet.type == SheetType::individual ? AppIconKind::person : AppIconKind::group, Qt::white, 24));
    row->addWidget(box, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    title_ = line(this, QStringLiteral("sheet-card-title"), 16, AppColors::seed);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    titleText_ = sheet.title.isEmpty() ? t.trainUntitled() : sheet.title;
    text->addWidget(title_);

    // The parts are collected first and joined afterwards, so a missing date, player or duration
    // leaves no stray separator. The exercise count is the one part that is present in any case.
    QStringList meta;
    if (sheet.date)
        meta << TeamLabels::teamDateText(*sheet.date, t.localeName());
    // A player name passed for another type of sheet is not shown.
    if (sheet.type == SheetType::individual && playerName)
        meta << *playerName;
    meta << t.trainExerciseCount(TrainingSheetList::exerciseCount(sheet));
    if (sheet.totalDurationMin)
        meta << TrainingLabels::totalMinutesText(t, *sheet.totalDurationMin);
    metaText_ = meta.join(QStringLiteral(" \u00B7 "));
    meta_ = line(this, QStringLiteral("sheet-card-meta"), 13, AppColors::helpText);
    text->addWidget(meta_);

    phasesText_ = phasesText(t, sheet);
    // An empty text gets no label at all, so it takes no line; elide allows for the missing label.
    // The objective below follows the same rule.
    if (!phasesText_.isEmpty()) {
        phases_ = line(this, QStringLiteral("sheet-card-phases"), 12, kPhases);
        text->addWidget(phases_);
    }
    objectiveText_ = sheet.objective.value_or(QString());
    if (!objectiveText_.isEmpty()) {
        objective_ = line(this, QStringLiteral("sheet-card-objective"), 12, kGrey);
        QFont italic = objective_->font();
        italic.setItalic(true);
        objective_->setFont(italic);
        text->addWidget(objective_);
    }
    row->addLayout(text, 1);

    if (withPlay) {
        play_ = new QToolButton(this);
        play_->setObjectName(QStringLiteral("sheet-card-play"));
        play_->setToolTip(t.trainStartTooltip());
        play_->setAccessibleName(t.trainStartTooltip());
        play_->setIcon(AppIcon::icon(AppIconKind::playCircleFilled, color, 36));
        play_->setIconSize(QSize(36, 36));
        play_->setAutoRaise(true);
        play_->setCursor(Qt::PointingHandCursor);
        // The button takes its own mouse clicks, so pressing it does not also emit the card's
        // clicked signal; the same holds for the menu button.
        connect(play_, &QToolButton::clicked, this, &SheetCard::playClicked);
        row->addWidget(play_, 0, Qt::AlignVCenter);
    }
    if (withMenu) {
        menu_ = new QToolButton(this);
        menu_->setObjectName(QStringLiteral("sheet-card-menu"));
        menu_->setIcon(AppIcon::icon(AppIconKind::moreVertical, QColor::fromRgba(kGrey), 22));
        menu_->setIconSize(QSize(22, 22));
        menu_->setAutoRaise(true);
        menu_->setCursor(Qt::PointingHandCursor);
        connect(menu_, &QToolButton::clicked, this, &SheetCard::menuRequested);
        row->addWidget(menu_, 0, Qt::AlignVCenter);
    }
    // The labels are empty until this call. It has to follow the font changes above, because the
    // cut is measured with each label's final font.
    elide();
}

// Cuts from the stored full texts and not from what the labels show, so a card that grows wider
// gets its words back.
void SheetCard::elide()
{
    // One line each, cut with an ellipsis: a card keeps its height whatever the texts.
    auto fit = [](QLabel* label, const QString& full) {
        if (!label)
            return;
        // Before the first layout a label's width says little; 40 matches the minimum width set in
        // line.
        const int room = std::max(label->width(), 40);
        const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, room);
        label->setText(shown);
        // The tooltip gives the full text when it was cut, and is cleared again once the text
        // fits.
        label->setToolTip(shown == full ? QString() : full);
    };
    fit(title_, titleText_);
    fit(meta_, metaText_);
    fit(phases_, phasesText_);
    fit(objective_, objectiveText_);
}

void SheetCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elide();
}

void SheetCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the card cancels the click, as with an ordinary button. The text labels
    // let mouse events through, so a click on them counts as well.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

void SheetCard::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && HeldKeys::isFreshPress(*event)) {
        Q_EMIT clicked();
        // Returning without the base class keeps the key press from travelling on to the parent,
        // which might act on Enter too.
        return;
    }
    QFrame::keyPressEvent(event);
}
