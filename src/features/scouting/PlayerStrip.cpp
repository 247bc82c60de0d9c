/*
 * Shows a row of round player chips in a horizontally scrolling area and reports a click as the
 * player's id. Entries go in through setEntries, which either updates the badges of the existing
 * chips or replaces the chips, then applies the selection. chips_ and entries_ run in parallel,
 * index by index, and that lets a zone change reach the right chip. A replacement also sets a flag
 * that takeRebuilt hands out once. The strip filters its chips' events to move the focus with the
 * arrow keys and keep the focused chip in view.
 */
#include "features/scouting/PlayerStrip.h"

#include "widgets/FocusRing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QColor kInk(0x26, 0x32, 0x38);
const QColor kChipFill(0xEC, 0xEF, 0xF1);
const QColor kChipBorder(0xB0, 0xBE, 0xC5);
const QColor kBadge(0x15, 0x65, 0xC0);
const QColor kFocus(0x15, 0x65, 0xC0);

}  // namespace

PlayerChip::PlayerChip(qint64 playerId, int shirtNumber, const QString& name, QWidget* parent)
    : QAbstractButton(parent), playerId_(playerId), shirtNumber_(shirtNumber)
{
    setObjectName(QStringLiteral("playerChip_%1").arg(playerId));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::markOwnRing(this);
    setCursor(Qt::PointingHandCursor);
    // Tooltips read markup; the escaped name inside an explicit rich-text wrapper is
    // always shown as typed.
    setToolTip(QStringLiteral("<qt>") + name.toHtmlEscaped() + QStringLiteral("</qt>"));
    setAccessibleName(QString::number(shirtNumber) + QLatin1Char(' ') + name);
    setFixedSize(sizeHint());
}

// Repaints only on a real change, so setEntries can pass the zone again without cost. A value
// outside 1 to 6 is stored but paints no badge.
void PlayerChip::setZone(int zone)
{
    if (zone_ != zone) {
        zone_ = zone;
        update();
    }
}

void PlayerChip::setSelected(bool selected)
{
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

QSize PlayerChip::sizeHint() const
{
    // The 4 extra pixels on each side hold the focus ring: the circle starts at 4.5, the ring lies
    // 3 further out and half its pen adds 1.25, so it ends at 0.25, just inside the widget.
    return {kDiameter + 8, kDiameter + 8};
}

void PlayerChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(4.5, 4.5, kDiameter - 1, kDiameter - 1);

    if (hasFocus()) {
        p.setPen(QPen(kFocus, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    }
    if (selected_) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(kInk);
    } else {
        p.setPen(QPen(isDown() ? kInk : kChipBorder, 1.2));
        p.setBrush(underMouse() ? kChipFill.darker(104) : kChipFill);
    }
    p.drawEllipse(circle);
    // The white outline would vanish on a light background, so a thin dark circle follows its
    // outer edge.
    if (selected_) {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
    }

    QFont f = font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(selected_ ? Qt::white : kInk);
    p.drawText(circle, Qt::AlignCenter, QString::number(shirtNumber_));

    if (zone_ >= 1 && zone_ <= 6) {
        const QRectF badge(width() - 22, 1, 20, 20);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(kBadge);
        p.drawEllipse(badge);
        QFont bf = font();
        bf.setBold(true);
        bf.setPixelSize(11);
        p.setFont(bf);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString::number(zone_));
    }
}

// The layout is created on row_ in the initialiser list, which relies on row_ being declared
// before layout_ in the class.
PlayerStrip::PlayerStrip(QWidget* parent) : QScrollArea(parent), row_(new QWidget), layout_(new QHBoxLayout(row_))
{
    setObjectName(QStringLiteral("playerStrip"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:horizontal { background: #B0BEC5; border-radius: 3px; min-width: 40px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; height: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    setFocusPolicy(Qt::NoFocus);
    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->setSpacing(4);
    // This stretch stays the last item of the layout. It keeps the chips to the left when they
    // don't fill the width, and setEntries counts on it when clearing and inserting.
    layout_->addStretch(1);
    row_->setAutoFillBackground(false);
    setWidget(row_);
    viewport()->setAutoFillBackground(false);
    // A chip takes 62 pixels; the other 12 cover the row's margins (2 above, 2 below) and the 6
    // pixel scroll bar, so the bar's appearance doesn't cut into the chips.
    setFixedHeight(PlayerChip::kDiameter + 8 + 12);
}

PlayerChip* PlayerStrip::chipOf(qint64 playerId) const
{
    for (PlayerChip* chip : chips_)
        if (chip->playerId() == playerId)
            return chip;
    return nullptr;
}

// Reading clears the flag, so several rebuilds between two calls are reported as one.
bool PlayerStrip::takeRebuilt()
{
    return std::exchange(rebuilt_, false);
}

void PlayerStrip::setEntries(const std::vector<Entry>& entries, std::optional<qint64> selectedId)
{
    if (entries != entries_) {
        // The zone is left out of this comparison: a player moving from zone 1 to zone 2 keeps the
        // chips and changes only a badge. A new order, number or name counts as a different row.
        const bool sameIds = entries.size() == entries_.size()
                             && std::equal(entries.begin(), entries.end(), entries_.begin(),
                                           [](const Entry& a, const Entry& b) {
                                               return a.id == b.id && a.shirtNumber == b.shirtNumber
                                                      && a.name == b.name;
                                           });
        if (sameIds) {
            for (size_t i = 0; i < entries.size(); ++i)
                chips_[i]->setZone(entries[i].zone);
        } else {
            QWidget* focused = focusWidget();
            const bool hadFocus = focused && row_->isAncestorOf(focused);
            // The id is kept rather than the pointer, because the chip is about to be replaced and
            // only the id finds its successor.
            const qint64 focusedId = hadFocus ? static_cast<PlayerChip*>(focused)->playerId() : 0;
            for (PlayerChip* chip : chips_) {
                // Deletion comes later, so without hiding, the old chips would stay visible among
                // the new ones until then.
                chip->hide();
                chip->deleteLater();
            }
            chips_.clear();
            // Drop the old chips from the layout now; they are deleted once control
            // returns to the event loop (one of them may be sending its click).
            while (layout_->count() > 1)
                delete layout_->takeAt(0);
            for (const Entry& e : entries) {
                auto* chip = new PlayerChip(e.id, e.shirtNumber, e.name, row_);
                chip->setZone(e.zone);
                chip->installEventFilter(this);
                // The id is captured by value, so the click doesn't depend on the entries vector
                // that was passed in.
                connect(chip, &QAbstractButton::clicked, this, [this, id = e.id] { Q_EMIT playerClicked(id); });
                // Inserting at count() - 1 puts the chip just before the stretch, which keeps the
                // chips in entry order.
                layout_->insertWidget(layout_->count() - 1, chip);
                chips_.push_back(chip);
            }
            rebuilt_ = true;
            // If the player is no longer in the entries, chipOf returns null and no new chip is
            // given the focus.
            if (hadFocus)
                if (PlayerChip* again = chipOf(focusedId))
                    again->setFocus(Qt::OtherFocusReason);
        }
        entries_ = entries;
    }
    // Runs even when the entries are unchanged, since the selection can change alone. Without a
    // selected id each chip is deselected.
    for (PlayerChip* chip : chips_)
        chip->setSelected(selectedId && chip->playerId() == *selectedId);
}

void PlayerStrip::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    // With nothing to scroll, the event is passed on so that a surrounding scroll area can use it.
    if (bar->maximum() <= 0) {
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Wheel down (negative) moves the strip to the right, like a scroll down a list.
    const int vertical = pixels.y() != 0 ? pixels.y() : angle.y();
    const int horizontal = pixels.x() != 0 ? pixels.x() : angle.x();
    // Vertical movement wins when both axes are present. For example, a wheel step of -120 at
    // position 50 gives a delta of 120 and moves the bar to 170, or to its maximum if that is
    // smaller.
    const int delta = vertical != 0 ? -vertical : -horizontal;
    bar->setValue(std::clamp(bar->value() + delta, 0, bar->maximum()));
    event->accept();
}

bool PlayerStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            const auto it = std::find(chips_.begin(), chips_.end(), watched);
            if (it != chips_.end()) {
                const ptrdiff_t index = (it - chips_.begin()) + (key->key() == Qt::Key_Right ? 1 : -1);
                if (index >= 0 && index < ptrdiff_t(chips_.size())) {
                    chips_[size_t(index)]->setFocus(Qt::TabFocusReason);
                    ensureWidgetVisible(chips_[size_t(index)]);
                }
                // The key is consumed at the ends too: with three chips, Right on index 2 gives 3,
                // which is out of range, and the focus stays there.
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusIn)
        if (auto* chip = qobject_cast<PlayerChip*>(watched))
            ensureWidgetVisible(chip);
    // The base class filters the row widget's events itself to follow its size, so this call must
    // remain.
    return QScrollArea::eventFilter(watched, event);
}
