/*
 * Paints six numbered cells in two rows under a bar for the net. setZones() stores the zones and
 * the serving flag and asks for a repaint; paintEvent() works from these two alone. Cell positions
 * and sizeHint() come from the same constants, so the drawing fills the hinted size exactly.
 */
#include "features/scouting/LineupBarCourt.h"

#include "features/scouting/LineupBarStyle.h"

#include <QPainter>

namespace {

constexpr int kCellWidth = 34;
constexpr int kCellHeight = 26;
constexpr int kGap = 3;
constexpr int kNet = 4;

// Zone numbers in drawing order: the front row under the net, then the back row.
constexpr int kLayout[2][3] = { { 4, 3, 2 }, { 5, 6, 1 } };

} // namespace

LineupBarCourt::LineupBarCourt(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lineupMiniCourt"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LineupBarCourt::setZones(std::vector<Zone> zones, bool serving)
{
    zones_ = std::move(zones);
    serving_ = serving;
    QStringList spoken;
    for (size_t i = 0; i < zones_.size(); ++i)
        spoken << QStringLiteral("%1: %2").arg(i + 1).arg(zones_[i].number);
    setAccessibleDescription(spoken.join(QStringLiteral(", ")));
    update();
}

QSize LineupBarCourt::sizeHint() const
{
    // Width is 3 * 34 + 2 * 3 = 108; height is 4 + 3 + 2 * 26 + 3 = 62, which is where the lower
    // row ends.
    return { 3 * kCellWidth + 2 * kGap, kNet + kGap + 2 * kCellHeight + kGap };
}

void LineupBarCourt::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The net along the top edge.
    p.fillRect(QRect(0, 0, width(), kNet), LineupBarStyle::ink());
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int zone = kLayout[row][col];
            const QRect cell(
                col * (kCellWidth + kGap), kNet + kGap + row * (kCellHeight + kGap), kCellWidth, kCellHeight);
            // Zones are numbered from 1 and stored from 0. With fewer than six set, the rest
            // become plain cells without a number.
            const bool known = size_t(zone) <= zones_.size();
            const Zone z = known ? zones_[size_t(zone - 1)] : Zone {};
            const QColor fill = z.libero ? LineupBarStyle::liberoPurple() : QColor(0xFF, 0xE0, 0xB2);
            // The server's zone is ringed in the serving green.
            const bool server = zone == 1 && serving_;
            p.setPen(server ? QPen(LineupBarStyle::servingGreen(), 2) : QPen(Qt::NoPen));
            p.setBrush(fill);
            // The inset keeps the outer half of the 2-pixel ring inside the cell.
            p.drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 5, 5);
            // Text is drawn with the pen, so the cell's NoPen must be replaced or the number would
            // vanish.
            p.setPen(z.libero ? Qt::white : LineupBarStyle::ink());
            p.drawText(cell, Qt::AlignCenter, z.number);
        }
    }
}
