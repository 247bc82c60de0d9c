/*
 * Shows the muscles of a selection as a flow of small pills, each painting its own background, dot
 * and name. A changed selection goes through rebuild(), which drops all pills and makes new ones
 * from the selection's chips, with their labels in the current texts. With no chips the widget
 * shrinks to nothing.
 */
#include "widgets/MuscleChips.h"

#include "l10n/AppLocale.h"
#include "widgets/FlowLayout.h"
#include "widgets/MuscleBody.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr QRgb kPill = 0xFFF1F4F8;
constexpr QRgb kText = 0xFF37474F;
constexpr int kDot = 8;
constexpr int kDotGap = 6;
constexpr int kVertical = 4;

// One muscle: a fully rounded pale pill holding its coloured dot and its name.
class MusclePill : public QWidget {
public:
    MusclePill(const MuscleSelection::Chip& chip, bool compact, QWidget* parent)
        : QWidget(parent)
        , chip_(chip)
        , side_(compact ? 8 : 10)
    {
        setObjectName(QStringLiteral("muscle-chip-") + chip.id);
        setAccessibleName(chip.label);
        QFont f = font();
        // 11 and 12.5 pixels at the standard 96 dots per inch.
        f.setPointSizeF((compact ? 11.0 : 12.5) * 0.75);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const MuscleSelection::Chip& chip() const { return chip_; }

    QSize sizeHint() const override
    {
        // A compact pill with a label 40 wide and a font 15 high is 8 + 8 + 6 + 40 + 8 = 70 wide
        // and 15 + 8 = 23 high. paintEvent() places the dot and the text by the same sums.
        const QFontMetrics fm(font());
        const int height = std::max(fm.height(), kDot) + 2 * kVertical;
        return { side_ + kDot + kDotGap + fm.horizontalAdvance(chip_.label) + side_, height };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kPill));
        // Half the height makes the ends fully round, 11.5 for a pill 23 high; above a height of
        // 40 the radius stays at 20.
        const qreal radius = std::min(20.0, height() / 2.0);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        // The pill is pale in either theme, so the light theme's colours are asked for.
        p.setBrush(MuscleBody::zoneColor(chip_.role, false));
        p.drawEllipse(QRectF(side_, (height() - kDot) / 2.0, kDot, kDot));
        p.setPen(QColor::fromRgba(kText));
        p.drawText(QRect(side_ + kDot + kDotGap, 0, width() - side_ - kDot - kDotGap, height()),
            Qt::AlignVCenter | Qt::AlignLeft, chip_.label);
    }

private:
    MuscleSelection::Chip chip_;
    int side_;
};

} // namespace

MuscleChips::MuscleChips(const MuscleSelection& selection, bool compact, QWidget* parent)
    : QWidget(parent)
    , selection_(selection)
    , compact_(compact)
{
    setObjectName(QStringLiteral("muscle-chips"));
    // Has to be installed before rebuild(), which reaches it through layout().
    new FlowLayout(kSpacing, kSpacing, this);
    rebuild();
}

void MuscleChips::setSelection(const MuscleSelection& selection)
{
    if (selection == selection_)
        return;
    selection_ = selection;
    rebuild();
}

void MuscleChips::rebuild()
{
    QLayout* flow = layout();
    // takeAt() hands over the item but not its widget, which is still a child of this one, so both
    // are deleted, the widget first while the item can still name it.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    chips_ = selection_.chips(AppLocale::textsOf(this));
    for (const MuscleSelection::Chip& chip : chips_)
        flow->addWidget(new MusclePill(chip, compact_, this));
    // The limit has to be lifted again once there are chips, or the widget would stay at zero
    // size.
    if (chips_.isEmpty())
        setMaximumSize(0, 0);
    else
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    updateGeometry();
}
