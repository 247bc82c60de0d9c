/*
 * Paints a front or back muscle figure under a centred pair of chips and turns a left-button
 * release on a zone into muscleTapped(). The selection and the view are the state behind the
 * picture: their setters store a new value and ask for a repaint, and paintEvent() reads both.
 * Painting, hit testing and the point mappings all take their geometry from figureRect(), so a tap
 * meets the zone drawn under it. heightForWidth() adds up the same parts, and the two have to
 * change together.
 */
#include "widgets/MuscleBody.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 8; // between the switch and the figure
constexpr qreal kAspect = MuscleFigure::kHeight / MuscleFigure::kWidth;

// The theme's colours for the skin and the outlines; the fill of a zone comes from zoneColor().
struct Ink {
    QColor skin;
    QColor skinLine;
    QColor zoneLine;
};

Ink inkFor(bool dark)
{
    if (dark)
        return { QColor(0x2A, 0x2F, 0x33), QColor(0x5C, 0x66, 0x6E), QColor(0x78, 0x82, 0x8A) };
    return { QColor(0xF1, 0xF3, 0xF5), QColor(0xB0, 0xBE, 0xC5), QColor(0x90, 0xA4, 0xAE) };
}

} // namespace

MuscleBody::MuscleBody(MuscleSelection selection, QWidget* parent)
    : QWidget(parent)
    , selection_(std::move(selection))
{
    setObjectName(QStringLiteral("muscle-body"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    switch_ = new QWidget(this);
    auto* row = new QHBoxLayout(switch_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // A button group is exclusive by default: checking one chip unchecks the other.
    auto* group = new QButtonGroup(this);
    auto chip = [&](const QString& text, const QString& name) {
        auto* button = new QPushButton(text, switch_);
        button->setObjectName(name);
        button->setProperty("look", QStringLiteral("chip"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        row->addWidget(button);
        return button;
    };
    front_ = chip(t.trainMusclesViewFront(), QStringLiteral("muscle-view-front"));
    back_ = chip(t.trainMusclesViewBack(), QStringLiteral("muscle-view-back"));
    front_->setChecked(true);
    // setChecked() does not emit clicked(), so setView() can set the chips without being called
    // again.
    connect(front_, &QPushButton::clicked, this, [this] { setView(MuscleFigure::View::front); });
    connect(back_, &QPushButton::clicked, this, [this] { setView(MuscleFigure::View::back); });

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

void MuscleBody::setSelection(const MuscleSelection& selection)
{
    if (selection == selection_)
        return;
    // The size does not depend on the selection, so a repaint is enough.
    selection_ = selection;
    update();
}

void MuscleBody::setView(MuscleFigure::View view)
{
    // The exclusive group refuses to uncheck its checked chip, so on a change to the back the
    // first call does nothing and the second one moves the check. The chips are set before the
    // early return so that they match the view even when it stays the same.
    front_->setChecked(view == MuscleFigure::View::front);
    back_->setChecked(view == MuscleFigure::View::back);
    if (view == view_)
        return;
    view_ = view;
    update();
}

int MuscleBody::switchHeight() const
{
    // Taken from the hint and not from the current height, so it holds before the first resize;
    // resizeEvent() gives the switch this same height.
    return switch_->sizeHint().height();
}

int MuscleBody::heightForWidth(int width) const
{
    // A width of 300 counts as 240, which at 2.2 times the width makes a figure 528 pixels tall.
    // The height is rounded up so that the figure's last part of a pixel still fits.
    const int figureWidth = std::clamp(width, 0, kMaxFigureWidth);
    return switchHeight() + kGap + int(std::ceil(figureWidth * kAspect));
}

QSize MuscleBody::sizeHint() const
{
    // The switch may be wider than the largest figure, for instance with long labels; the figure
    // then stays at its limit, centred below it.
    const int width = std::max(kMaxFigureWidth, switch_->sizeHint().width());
    return { width, heightForWidth(width) };
}

QSize MuscleBody::minimumSizeHint() const
{
    // The figure can shrink with the widget, but the chips cannot, so they set the least width.
    const int width = switch_->sizeHint().width();
    return { width, heightForWidth(width) };
}

QRectF MuscleBody::figureRect() const
{
    // Depends on the widget's width alone: at 300 the figure is 240 wide and starts at 30, at 200
    // it fills the width from 0.
    const qreal w = std::clamp(width(), 0, kMaxFigureWidth);
    const qreal top = switchHeight() + kGap;
    return { (width() - w) / 2.0, top, w, w * kAspect };
}

QPointF MuscleBody::toFigure(QPointF widgetPoint) const
{
    const QRectF figure = figureRect();
    // With no width the scale would be 0 and the division below meaningless; the point given
    // instead lies left of and above the figure's origin.
    if (figure.width() <= 0)
        return { -1, -1 };
    const qreal scale = figure.width() / MuscleFigure::kWidth;
    return (widgetPoint - figure.topLeft()) / scale;
}

QPointF MuscleBody::toWidget(QPointF figurePoint) const
{
    const QRectF figure = figureRect();
    return figure.topLeft() + figurePoint * (figure.width() / MuscleFigure::kWidth);
}

QColor MuscleBody::zoneColor(MuscleSelection::Role role, bool dark)
{
    switch (role) {
    case MuscleSelection::Role::primary: return QColor::fromRgba(kPrimary);
    case MuscleSelection::Role::secondary: return QColor::fromRgba(kSecondary);
    case MuscleSelection::Role::none: break;
    }
    return dark ? QColor(0x3A, 0x40, 0x46) : QColor(0xE2, 0xE6, 0xEA);
}

bool MuscleBody::dark() const
{
    // Lightness runs from 0 to 255. It is read from the palette at each paint, so a change of
    // theme needs no stored state here.
    return palette().color(QPalette::Window).lightness() < 128;
}

void MuscleBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The switch is in no layout of this widget, so it is placed by hand.
    const QSize hint = switch_->sizeHint();
    switch_->setGeometry((width() - hint.width()) / 2, 0, hint.width(), hint.height());
}

void MuscleBody::paintEvent(QPaintEvent*)
{
    const QRectF figure = figureRect();
    if (figure.width() <= 0)
        return;
    const bool isDark = dark();
    const Ink ink = inkFor(isDark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(figure.topLeft());
    // From here on everything is in figure units, pen widths included, so lines thin out with a
    // smaller figure.
    const qreal scale = figure.width() / MuscleFigure::kWidth;
    p.scale(scale, scale);

    p.setPen(QPen(ink.skinLine, 1.4));
    p.setBrush(ink.skin);
    // Drawn once, outside the mirrored loop, and first, so that the body covers it where they
    // meet.
    p.drawEllipse(MuscleFigure::kHeadCentre, MuscleFigure::kHeadRadius, MuscleFigure::kHeadRadius);

    QColor detail = ink.zoneLine;
    detail.setAlphaF(0.6f);
    for (const bool mirrored : { false, true }) {
        p.save();
        // The paths are drawn a second time flipped: a point at x lands at kWidth - x. save() and
        // restore() keep the flip out of the other pass.
        if (mirrored) {
            p.translate(MuscleFigure::kWidth, 0);
            p.scale(-1, 1);
        }
        p.setPen(QPen(ink.skinLine, 1.4));
        p.setBrush(ink.skin);
        p.drawPath(MuscleFigure::bodyOutline());
        p.drawPath(MuscleFigure::armOutline());
        for (const MuscleFigure::Zone& zone : MuscleFigure::zones(view_)) {
            p.setPen(QPen(ink.zoneLine, 0.9));
            p.setBrush(zoneColor(selection_.roleOf(zone.muscle), isDark));
            p.drawPath(zone.path);
        }
        p.setPen(QPen(detail, 0.6));
        // Without this the detail lines would be filled with the last zone's colour.
        p.setBrush(Qt::NoBrush);
        for (const QPainterPath& line : MuscleFigure::details(view_))
            p.drawPath(line);
        p.restore();
    }
}

void MuscleBody::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only the point of release counts, not where the press began.
    if (event->button() != Qt::LeftButton || !figureRect().contains(event->position()))
        return;
    if (const auto muscle = MuscleFigure::hit(view_, toFigure(event->position())))
        Q_EMIT muscleTapped(*muscle);
}
