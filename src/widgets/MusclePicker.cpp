/*
 * Builds a collapsible editor around one MuscleSelection held in selection_. Chip clicks and taps
 * on the figure each compute a new selection and pass it to apply, which stores it, redraws and
 * emits changed; setSelection does the same without the signal, so an owner can call it from its
 * changed handler without starting a loop. refresh is the one place that copies the state into the
 * chips, the figure, the subtitle and the arrow, and it needs all of these widgets to exist.
 */
#include "widgets/MusclePicker.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "models/TrainingFields.h"
#include "widgets/AppColors.h"
#include "widgets/FlowLayout.h"
#include "widgets/MuscleBody.h"
#include "widgets/SimpleLabels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain label that lets clicks through to the header under it.
QLabel* clickThroughLabel(const QString& text, const QString& style, QWidget* parent)
{
    QLabel* label = plainLabel(text, style, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The tile's header is a button laid out like a list row: it is as tall as its
// title and subtitle need, not as a one-line button would be.
class HeaderButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The layout is installed after construction, so until then the plain button's hint is used.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }
};

} // namespace

MusclePicker::MusclePicker(MuscleSelection selection, QWidget* parent)
    : QWidget(parent)
    , selection_(std::move(selection))
{
    setObjectName(QStringLiteral("muscle-picker"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    header_ = new HeaderButton(this);
    header_->setObjectName(QStringLiteral("muscle-picker-header"));
    header_->setCursor(Qt::PointingHandCursor);
    // The title is a child label and the button's own text stays empty, so assistive tools need
    // the name set here.
    header_->setAccessibleName(t.trainFieldMuscles());
    header_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px;"
                                          " text-align: left; }"
                                          "QPushButton:hover { background: %1; }")
            .arg(QColor::fromRgba(AppColors::hoverTint).name()));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(8, 6, 8, 6);
    headerRow->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = clickThroughLabel(t.trainFieldMuscles(),
        QStringLiteral("color: %1; font-size: 15px;").arg(QColor::fromRgba(AppColors::seed).name()), header_);
    title->setObjectName(QStringLiteral("muscle-picker-title"));
    titles->addWidget(title);
    subtitle_ = clickThroughLabel(QString(),
        QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(AppColors::helpText).name()), header_);
    subtitle_->setObjectName(QStringLiteral("muscle-picker-subtitle"));
    subtitle_->setMinimumWidth(40);
    // Ignored drops the label's width hint, so a long list of muscles cannot widen the tile;
    // fitSubtitle cuts the text to the room there is. The minimum of 40 equals the floor used
    // there.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(subtitle_);
    // The stretch gives the titles all spare width and keeps the arrow at the far edge.
    headerRow->addLayout(titles, 1);
    arrow_ = new QLabel(header_);
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(arrow_);
    column->addWidget(header_);
    connect(header_, &QPushButton::clicked, this, [this] { setExpanded(!isExpanded()); });

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("muscle-picker-content"));
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(8, 0, 8, 8);
    inner->setSpacing(8);
    auto* hint = clickThroughLabel(t.trainMusclesHint(),
        QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(AppColors::helpText).name()), content_);
    hint->setWordWrap(true);
    inner->addWidget(hint);
    // The two buildRow calls also fill primaryChips_ and secondaryChips_, which refresh walks
    // through.
    inner->addWidget(buildRow(t.trainMusclesPrimary(), true, content_));
    inner->addWidget(buildRow(t.trainMusclesSecondary(), false, content_));
    body_ = new MuscleBody(selection_, content_);
    inner->addWidget(body_, 0, Qt::AlignHCenter);
    // The handler reads selection_ at the moment of the tap, so each tap continues from the latest
    // state, including one set by the owner.
    connect(body_, &MuscleBody::muscleTapped, this, [this](const QString& id) { apply(selection_.cycled(id)); });
    // An explicit hide makes isHidden true before the picker is first shown, so the tile starts
    // collapsed.
    content_->hide();
    column->addWidget(content_);

    // Must stay last: it dereferences body_, subtitle_, arrow_ and content_.
    refresh();
}

// Both rows offer the same ids, so the role goes into each object name: the id chest would give
// muscle-primary-chest in one row and muscle-secondary-chest in the other. Each chip is also
// stored by id in its row's hash for refresh and chip.
QWidget* MusclePicker::buildRow(const QString& title, bool primaryRow, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(primaryRow ? QStringLiteral("muscle-row-primary") : QStringLiteral("muscle-row-secondary"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(clickThroughLabel(title,
        QStringLiteral("color: %1; font-size: 12px; font-weight: bold;").arg(QColor::fromRgba(AppColors::softText).name()),
        row));
    auto* chips = new QWidget(row);
    auto* flow = new FlowLayout(6, 6, chips);
    // Selected chips wear the colour the figure gives that role.
    const QColor fill = MuscleBody::zoneColor(primaryRow ? MuscleSelection::Role::primary
                                                         : MuscleSelection::Role::secondary, false);
    // Set on the container, the sheet reaches every chip in the row. %1 occurs twice and both
    // places take the fill colour.
    chips->setStyleSheet(QStringLiteral("QPushButton { font-size: 12px; padding: 3px 10px; border-radius: 13px; }"
                                        "QPushButton:checked { background: %1; border-color: %1; color: %2; }")
            .arg(fill.name(), primaryRow ? QStringLiteral("white") : QColor::fromRgba(AppColors::seed).name()));
    const AppLocalizations& t = AppLocale::textsOf(this);
    for (const QString& id : TrainingFields::muscleIds()) {
        // An id without a label keeps its chip and shows the raw id, so it can still be chosen or
        // removed.
        auto* chip = new QPushButton(MuscleSelection::label(t, id).value_or(id), chips);
        chip->setObjectName((primaryRow ? QStringLiteral("muscle-primary-") : QStringLiteral("muscle-secondary-")) + id);
        chip->setProperty("look", QStringLiteral("chip"));
        // A click first flips the button, then refresh sets the state from selection_. Since
        // setChecked emits toggled and not clicked, that correction does not call apply again.
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // The owner's lists decide what is checked, not the button's own toggle.
        connect(chip, &QPushButton::clicked, this,
            [this, id, primaryRow] { apply(selection_.toggled(id, primaryRow)); });
        flow->addWidget(chip);
        (primaryRow ? primaryChips_ : secondaryChips_).insert(id, chip);
    }
    column->addWidget(chips);
    return row;
}

void MusclePicker::setSelection(const MuscleSelection& selection)
{
    selection_ = selection;
    refresh();
}

// The state is stored and shown before the signal goes out, so a slot that reads selection() or
// subtitle() gets the new values.
void MusclePicker::apply(const MuscleSelection& next)
{
    selection_ = next;
    refresh();
    Q_EMIT changed(selection_);
}

void MusclePicker::refresh()
{
    for (auto it = primaryChips_.cbegin(); it != primaryChips_.cend(); ++it)
        it.value()->setChecked(selection_.primary.contains(it.key()));
    for (auto it = secondaryChips_.cbegin(); it != secondaryChips_.cend(); ++it)
        it.value()->setChecked(selection_.secondary.contains(it.key()));
    body_->setSelection(selection_);
    // The full text is kept apart from the label, which may hold a shortened one; later fits start
    // from this copy.
    subtitleText_ = selection_.summary(AppLocale::textsOf(this));
    // A hidden label takes no room in the layout, so without muscles the header shrinks to its
    // title.
    subtitle_->setVisible(!subtitleText_.isEmpty());
    fitSubtitle();
    arrow_->setPixmap(AppIcon::pixmap(isExpanded() ? AppIconKind::collapse : AppIconKind::expand,
        QColor::fromRgba(AppColors::muted), 22));
}

bool MusclePicker::isExpanded() const
{
    // isVisible would also be false while a parent is hidden, and an open tile on a hidden page
    // would then count as collapsed.
    return !content_->isHidden();
}

// Visibility changes first because refresh picks the arrow from isExpanded. updateGeometry then
// tells the parent layout that the height needed has changed.
void MusclePicker::setExpanded(bool expanded)
{
    content_->setVisible(expanded);
    refresh();
    updateGeometry();
}

QPushButton* MusclePicker::chip(const QString& id, bool primaryRow) const
{
    // An id without a chip gives nullptr, the hash's default value.
    return (primaryRow ? primaryChips_ : secondaryChips_).value(id);
}

void MusclePicker::fitSubtitle()
{
    // The header's width less its margins, the gap and the arrow (the label itself is
    // only resized after this runs).
    const int room = std::max(header_->width() - 16 - 8 - 22, 40);
    // A header 300 wide leaves 300 - 46 = 254 for the text; one 60 wide would leave 14, so the
    // floor of 40 applies.
    const QString shown = subtitle_->fontMetrics().elidedText(subtitleText_, Qt::ElideRight, room);
    subtitle_->setText(shown);
    // The tooltip appears only when the text was cut; an empty string removes an earlier one.
    subtitle_->setToolTip(shown == subtitleText_ ? QString() : subtitleText_);
}

// Cutting again from the full text lets the subtitle grow back when the tile widens.
void MusclePicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSubtitle();
}

void MusclePicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The cut depends on the font's metrics, so the same width may hold more or less text after
    // the change.
    if (event->type() == QEvent::FontChange)
        fitSubtitle();
}
