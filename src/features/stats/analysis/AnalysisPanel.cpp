/*
 * Shows the cards of an AnalysisPanelRenderer and turns mouse and wheel input into actions on
 * them. rebuild() makes a new renderer from the match, the figures, the options and the shared
 * state, and ensureLayout() lays it out when a width is next needed. A choice made by a control or
 * a menu is written to the shared state first, then the panel rebuilds, then viewChanged() tells
 * the listeners. The renderer's coordinates start kMargin inside the widget, so pointer positions
 * pass through toPanel() before a hit test.
 */
#include "features/stats/analysis/AnalysisPanel.h"

#include "features/stats/StatsTableScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/stats/analysis/RotationCardRenderer.h"
#include "logic/stats/analysis/TrajectoryMapsRenderer.h"
#include "models/Match.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kDragThreshold = 4;
constexpr QRgb kIndicatorTrack = 0xFFECEFF1;
constexpr QRgb kIndicatorThumb = 0xFFB0BEC5;

} // namespace

// The match, the figures and the options are kept as pointers, so they must outlive the panel. The
// state is shared ownership and must not be null.
AnalysisPanel::AnalysisPanel(const StatsPanelContext& context, std::shared_ptr<AnalysisPanelState> state,
                             QWidget* parent)
    : QWidget(parent), match_(&context.match), figures_(&context.figures), options_(&context.options),
      resolvedSide_(context.resolvedSide), inDetailsSheet_(context.inDetailsSheet), state_(std::move(state))
{
    Q_ASSERT(state_);
    setObjectName(inDetailsSheet_ ? QStringLiteral("analysisPanelSheet") : QStringLiteral("analysisPanelSide"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change over a control.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF7, 0xF9, 0xFB));
    setPalette(palette);
    toggleAnimation_ = new QVariantAnimation(this);
    toggleAnimation_->setDuration(kToggleAnimationMs);
    toggleAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(toggleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The card is looked up on each tick because rebuild() may replace the renderer while the
        // animation runs.
        if (auto* maps = renderer_->cardAs<TrajectoryMapsRenderer>(PanelSection::maps)) {
            maps->setTogglePosition(value.toReal());
            update();
        }
    });
    // Qt emits finished only when a run reaches its end, not on stop(), so restarting the toggle
    // in chooseMapsView() does not clear the position in between.
    connect(toggleAnimation_, &QVariantAnimation::finished, this, [this] {
        if (auto* maps = renderer_->cardAs<TrajectoryMapsRenderer>(PanelSection::maps))
            maps->setTogglePosition(std::nullopt);
        update();
    });
    rebuild();
}

AnalysisPanel::~AnalysisPanel() = default;

void AnalysisPanel::rebuild()
{
    AnalysisPanelRenderer::Input input{*match_, match_->players};
    input.playedSets = figures_->playedSets;
    input.resultFlag = figures_->resultFlag;
    input.myTeamIsHome = resolvedSide_;
    input.matchCount = options_->matchCount;
    input.setCount = options_->setCount;
    input.teamDefault = state_->teamDefault;
    // Read-only mode is sampled here, so a change of the mode shows only after another rebuild.
    input.readOnly = ReadOnlyMode::active();
    input.view = state_->view;
    // The old renderer is destroyed here; card pointers have to be fetched again afterwards.
    renderer_ = std::make_unique<AnalysisPanelRenderer>(input, AppLocale::textsOf(this), AppLocale::texts());
    // No real width equals -1, so the next ensureLayout() lays the new renderer out even if the
    // widget kept its width. updateGeometry() then makes the surrounding layout ask for the height
    // again.
    laidOutWidth_ = -1;
    updateGeometry();
    update();
}

// Called from const methods such as heightForWidth(), which is why laidOutWidth_ is mutable. Only
// one layout is kept: a query for another width replaces it, and the next paint lays out again for
// the real one.
void AnalysisPanel::ensureLayout(int width) const
{
    if (laidOutWidth_ == width)
        return;
    // The margin is taken off both sides, so a widget 300 wide gives the cards 276; the max keeps
    // a very narrow widget from passing a negative width.
    renderer_->layout(std::max(0, width - 2 * kMargin));
    laidOutWidth_ = width;
}

int AnalysisPanel::heightForWidth(int width) const
{
    ensureLayout(width);
    return int(std::ceil(renderer_->size().height())) + 2 * kMargin;
}

QSize AnalysisPanel::sizeHint() const
{
    // Before the first layout, and again right after rebuild(), there is no width to go by, so the
    // hint falls back to the screen's panel width.
    const int width = laidOutWidth_ > 0 ? laidOutWidth_ : StatsTableScreen::kPanelWidth;
    return QSize(width, heightForWidth(width));
}

QSize AnalysisPanel::minimumSizeHint() const { return QSize(200, 0); }

QPointF AnalysisPanel::toPanel(const QPointF& point) const { return point - QPointF(kMargin, kMargin); }

void AnalysisPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureLayout(width());
}

void AnalysisPanel::paintEvent(QPaintEvent*)
{
    // Needed after a rebuild() at an unchanged width, when no resize event comes to trigger the
    // layout.
    ensureLayout(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(kMargin, kMargin);
    renderer_->paint(painter);
    paintScrollIndicators(painter);
}

// A thin bar under a grid that does not fit shows that it scrolls and how far.
void AnalysisPanel::paintScrollIndicators(QPainter& painter) const
{
    for (const auto& placed : renderer_->placed()) {
        const AnalysisCard* card = renderer_->card(placed.section);
        // Skipping cards that fit also keeps the division by overflow() below from dividing by
        // zero.
        if (!card || card->overflow() <= 0)
            continue;
        const QRectF area = card->scrollRect().translated(placed.card.topLeft());
        const QRectF track(area.left(), area.bottom() + 2, area.width(), 3);
        const qreal content = area.width() + card->overflow();
        // The thumb takes the visible share of the track. With 200 visible and an overflow of 100
        // the content is 300, so the thumb is about 133 wide and has 67 left to travel; a scroll
        // offset of 50 puts it 33 from the left.
        const qreal thumbWidth = track.width() * area.width() / content;
        const qreal thumbLeft = track.left() + (track.width() - thumbWidth) * card->scrollOffset() / card->overflow();
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kIndicatorTrack));
        painter.drawRoundedRect(track, 1.5, 1.5);
        painter.setBrush(QColor::fromRgba(kIndicatorThumb));
        painter.drawRoundedRect(QRectF(thumbLeft, track.top(), thumbWidth, track.height()), 1.5, 1.5);
        painter.restore();
    }
}

std::optional<QPoint> AnalysisPanel::controlCenter(AnalysisAction action) const
{
    ensureLayout(width());
    for (const auto& placed : renderer_->placed()) {
        for (const AnalysisHit& hit : renderer_->card(placed.section)->hits()) {
            // Hit rectangles are relative to their card, so the card's position and the panel
            // margin are added to reach widget coordinates.
            if (hit.action == action)
                return (hit.rect.translated(placed.card.topLeft()).center() + QPointF(kMargin, kMargin)).toPoint();
        }
    }
    return std::nullopt;
}

void AnalysisPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    ensureLayout(width());
    const QPointF point = toPanel(event->position());
    // A press may lie on a control and in a scrollable grid at once. Both are remembered, and a
    // drag later rules out the tap.
    pressedHit_ = renderer_->hitAt(point);
    dragSection_ = renderer_->scrollableAt(point);
    dragLast_ = event->position();
    dragged_ = false;
    event->accept();
}

void AnalysisPanel::mouseMoveEvent(QMouseEvent* event)
{
    ensureLayout(width());
    if ((event->buttons() & Qt::LeftButton) && dragSection_) {
        const qreal dx = event->position().x() - dragLast_.x();
        // dragLast_ stays at the press until the threshold is reached, so no distance is lost: two
        // moves of 2 scroll nothing at first and then 4 at once. After that each move scrolls by
        // its own step.
        if (dragged_ || std::abs(dx) >= kDragThreshold) {
            dragged_ = true;
            scrollGrid(*dragSection_, -dx);
            dragLast_ = event->position();
        }
        return;
    }
    const bool overControl = renderer_->hitAt(toPanel(event->position())).has_value();
    setCursor(overControl ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AnalysisPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Copied before the members are cleared, so the press is already over when trigger() opens a
    // menu or rebuilds the panel.
    const std::optional<AnalysisHit> pressed = pressedHit_;
    const bool dragged = dragged_;
    pressedHit_.reset();
    dragSection_.reset();
    dragged_ = false;
    if (!pressed || dragged)
        return;
    const std::optional<AnalysisHit> released = renderer_->hitAt(toPanel(event->position()));
    // Actions are compared, not rectangles: releasing over a different control or over none
    // cancels the tap.
    if (released && released->action == pressed->action)
        trigger(released->action);
}

void AnalysisPanel::wheelEvent(QWheelEvent* event)
{
    ensureLayout(width());
    const std::optional<PanelSection> section = renderer_->scrollableAt(toPanel(event->position()));
    const QPoint delta = event->angleDelta();
    const bool sideways = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    if (!section || !sideways) {
        event->ignore();  // the column around the panel scrolls
        return;
    }
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    // steps holds Qt's angle units, 120 for one notch of an ordinary wheel, so a notch moves the
    // grid by 48. A positive angle lowers the scroll offset.
    scrollGrid(*section, -steps / 120.0 * 48.0);
    event->accept();
}

void AnalysisPanel::scrollGrid(PanelSection section, qreal delta)
{
    AnalysisCard* card = renderer_->card(section);
    if (!card)
        return;
    card->setScrollOffset(card->scrollOffset() + delta);
    update();
}

void AnalysisPanel::trigger(AnalysisAction action)
{
    switch (action) {
    case AnalysisAction::editObjectives: Q_EMIT editObjectivesRequested(); break;
    case AnalysisAction::rotationSelector:
    case AnalysisAction::mapsSelector: openSelector(action); break;
    case AnalysisAction::mapsArrows: chooseMapsView(TrajectoryView::arrows); break;
    case AnalysisAction::mapsDots: chooseMapsView(TrajectoryView::dots); break;
    }
}

void AnalysisPanel::openSelector(AnalysisAction action)
{
    std::vector<SelectorEntry> entries;
    std::optional<int> current;
    if (action == AnalysisAction::rotationSelector) {
        const auto* card = renderer_->cardAs<RotationCardRenderer>(PanelSection::rotation);
        if (!card)
            return;
        entries = card->entries();
        current = state_->view.rotationSet;
    } else {
        const auto* card = renderer_->cardAs<TrajectoryMapsRenderer>(PanelSection::maps);
        if (!card)
            return;
        entries = card->entries();
        current = state_->view.mapsSet;
    }
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    for (const SelectorEntry& entry : entries) {
        QAction* item = menu->addAction(entry.label);
        item->setCheckable(true);
        // With no set chosen, current is empty and equals no numbered entry, so those items stay
        // unchecked.
        item->setChecked(entry.set == current);
        group->addAction(item);
        // Copied for the lambda, because entries is gone by the time an item is picked.
        const std::optional<int> set = entry.set;
        connect(item, &QAction::triggered, this, [this, action, set] {
            if (action == AnalysisAction::rotationSelector)
                chooseRotationSet(set);
            else
                chooseMapsSet(set);
        });
    }
    // menu_ is a QPointer, so it becomes null by itself once the closed menu has been deleted.
    menu_ = menu;
    const std::optional<QPoint> anchor = controlCenter(action);
    const QPoint at = anchor ? QPoint(anchor->x() - 40, anchor->y() + 18) : QPoint(kMargin, kMargin);
    // popup() returns at once; the choice arrives later through the triggered connections above.
    menu->popup(mapToGlobal(at));
}

void AnalysisPanel::chooseRotationSet(std::optional<int> set)
{
    // The state is shared between panels, so it is written before rebuild() and before
    // viewChanged(), whose listeners rebuild from it.
    state_->view.rotationSet = set;
    rebuild();
    Q_EMIT viewChanged();
}

void AnalysisPanel::chooseMapsSet(std::optional<int> set)
{
    state_->view.mapsSet = set;
    rebuild();
    Q_EMIT viewChanged();
}

void AnalysisPanel::chooseMapsView(TrajectoryView view)
{
    if (state_->view.mapsView == view)
        return;
    // Read before the view is overwritten. Arrows stand at 0 and dots at 1, so a switch from dots
    // to arrows runs from 1 to 0.
    const qreal from = state_->view.mapsView == TrajectoryView::arrows ? 0.0 : 1.0;
    state_->view.mapsView = view;
    rebuild();
    // Started after rebuild() so that the ticks reach the new card. A run still under way is cut
    // off, and the new one starts from a full end position.
    toggleAnimation_->stop();
    toggleAnimation_->setStartValue(from);
    toggleAnimation_->setEndValue(1.0 - from);
    toggleAnimation_->start();
    Q_EMIT viewChanged();
}
