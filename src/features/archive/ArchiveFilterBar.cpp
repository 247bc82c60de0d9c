/*
 * Shows two groups of pill-shaped chips, one for the sort order and one for the filter, in one
 * scrolling row on a wide bar or in two on a narrow one. The groups are built once in the
 * constructor, and arrange() only moves them between fresh rows when the width crosses the limit.
 * A click marks the tapped chip and emits its key, while the chip it replaces stays lit until
 * setChosen() is called with the new keys. The bar stores no chosen key itself: that state lives
 * in the chips, which are found again by object name.
 */
#include "features/archive/ArchiveFilterBar.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/archive/ArchiveList.h"
#include "widgets/CachedTextLabel.h"
#include "widgets/MeasuredText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <optional>
#include <utility>

namespace {

// Serves as the bar's background and as the ink of a chosen chip, so the label looks cut out of
// the white pill.
constexpr QRgb kBar = 0xFF263238;
constexpr int kChipHeight = 30;
constexpr int kIconSize = 15;
constexpr int kChipGap = 6;
constexpr int kGroupGap = 10;

// A pill with an optional icon before its label. The chosen one is filled white
// with dark ink; the change of look is animated.
class Chip : public QAbstractButton {
public:
    Chip(const QString& text, std::optional<AppIconKind> icon, QWidget* parent)
        : QAbstractButton(parent), iconKind_(icon)
    {
        setText(text);
        setAccessibleName(text);
        // The chosen state is kept in chosen_ instead of Qt's checked state, so a click does not
        // toggle the chip by itself.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        animation_.setDuration(150);
        animation_.setStartValue(0.0);
        animation_.setEndValue(1.0);
        // look_ runs from 0 (not chosen) to 1 (chosen), and paintEvent() derives its colours from
        // it.
        QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            look_ = v.toReal();
            update();
        });
    }

    void setChosen(bool chosen, bool animate)
    {
        // Nothing to do only when the look has also arrived. A repeated call in mid-fade goes on:
        // it jumps to the end without animation, or starts a new 150 ms from the present shade.
        if (chosen == chosen_ && (look_ == (chosen ? 1.0 : 0.0)))
            return;
        chosen_ = chosen;
        setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
        if (!animate) {
            // Stopped first, or a running fade would overwrite look_ with its next step.
            animation_.stop();
            look_ = chosen ? 1.0 : 0.0;
            update();
            return;
        }
        animation_.stop();
        // Starting from the present look avoids a jump when a fade is turned round: a chip at 0.4
        // that loses the choice fades from 0.4 to 0.
        animation_.setStartValue(look_);
        animation_.setEndValue(chosen ? 1.0 : 0.0);
        animation_.start();
    }
    bool chosen() const { return chosen_; }

    QSize sizeHint() const override
    {
        // Asked for again on every arrangement of the bar.
        const int textWidth = measured_.advance(text(), font());
        // With an icon and a 40 pixel label this gives 14 + 20 + 40 + 14 = 88, and without the
        // icon 68. paintEvent() uses the same left padding and icon step, so change them together.
        return QSize(14 + (iconKind_ ? kIconSize + 5 : 0) + textWidth + 14, kChipHeight);
    }
    // Keeps the layout from squeezing a chip below its label; a row that is too narrow scrolls
    // instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.35);
        // The half-pixel inset centres a one-pixel outline on the pixel grid. For a chip 30 high
        // the box is 29, and half of that as radius makes the ends fully round.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = box.height() / 2;
        // Blends each channel linearly, alpha included. Halfway through a fade the ink's alpha is
        // 0.7 + 0.3 * 0.5 = 0.85.
        auto mix = [this](QColor off, QColor on) {
            return QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * look_,
                                    off.greenF() + (on.greenF() - off.greenF()) * look_,
                                    off.blueF() + (on.blueF() - off.blueF()) * look_,
                                    off.alphaF() + (on.alphaF() - off.alphaF()) * look_);
        };
        QColor fill = Qt::white;
        fill.setAlphaF(look_);
        QColor border = Qt::white;
        border.setAlphaF(0.3 + 0.7 * look_);
        QColor faint = Qt::white;
        faint.setAlphaF(0.7);
        const QColor ink = mix(faint, QColor::fromRgba(kBar));
        p.setPen(QPen(border, hasFocus() ? 2 : 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, r, r);
        int x = 14;
        if (iconKind_) {
            AppIcon::paint(p, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), *iconKind_, ink);
            x += kIconSize + 5;
        }
        p.setPen(ink);
        p.setFont(font());
        // Only 10 pixels are kept free on the right where sizeHint() counted 14, so the text has 4
        // more than it measured and a small rounding difference does not clip it.
        p.drawText(QRect(x, 0, width() - x - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    std::optional<AppIconKind> iconKind_;
    QVariantAnimation animation_;
    qreal look_ = 0;
    bool chosen_ = false;
    mutable MeasuredText measured_;
};

// Any key not named here, the descending date sort included, gets the last label.
QString sortLabel(const AppLocalizations& t, const QString& key)
{
    if (key == QLatin1String("date_asc"))
        return t.archSortDateAsc();
    if (key == QLatin1String("won_first"))
        return t.archReportWins();
    if (key == QLatin1String("lost_first"))
        return t.archReportLosses();
    return t.archSortDateDesc();
}

// The date sorts' labels carry their arrow in every language; an icon would show it twice.
std::optional<AppIconKind> sortIcon(const QString& key)
{
    if (key == QLatin1String("won_first"))
        return AppIconKind::trophy;
    if (key == QLatin1String("lost_first"))
        return AppIconKind::sad;
    return std::nullopt;
}

QString filterLabel(const AppLocalizations& t, const QString& key)
{
    if (key == QLatin1String("home"))
        return t.commonHome();
    if (key == QLatin1String("away"))
        return t.commonAway();
    if (key == QLatin1String("won"))
        return t.archFilterWon();
    if (key == QLatin1String("lost"))
        return t.archFilterLost();
    if (key == QLatin1String("video"))
        return t.archFilterVideo();
    if (key == QLatin1String("official"))
        return t.archFilterOfficial();
    if (key == QLatin1String("friendly"))
        return t.archFilterFriendly();
    return t.commonAll();
}

// Keys without an icon of their own, such as the one for all games, return nothing, and the chip
// leaves out the icon's space.
std::optional<AppIconKind> filterIcon(const QString& key)
{
    if (key == QLatin1String("home"))
        return AppIconKind::home;
    if (key == QLatin1String("away"))
        return AppIconKind::runner;
    if (key == QLatin1String("won"))
        return AppIconKind::checkCircle;
    if (key == QLatin1String("lost"))
        return AppIconKind::cancel;
    if (key == QLatin1String("video"))
        return AppIconKind::playCircle;
    if (key == QLatin1String("official"))
        return AppIconKind::verified;
    if (key == QLatin1String("friendly"))
        return AppIconKind::handshake;
    return std::nullopt;
}

// A row of chips that scrolls sideways. The wheel of a mouse turns it too: a desktop's
// window may be too narrow for all the chips, and the row has no other way down.
class ChipRow : public QScrollArea {
public:
    explicit ChipRow(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content grows with the row but is not made smaller than its minimum, and that
        // overflow is what gives the scroll bar its range.
        setWidgetResizable(true);
        setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                     "QScrollBar:horizontal { height: 4px; background: transparent; }"
                                     "QScrollBar::handle:horizontal { background: rgba(255,255,255,70);"
                                     " border-radius: 2px; }"
                                     "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"));
        // The 10 pixels beyond the chip hold the 4 pixel scroll bar, so the row keeps its height
        // whether the bar shows or not.
        setFixedHeight(kChipHeight + 10);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // Handing the event to the scroll bar turns a vertical wheel step into sideways movement.
        // When all chips fit, the event is ignored so that the widget behind can scroll.
        if (horizontalScrollBar()->maximum() > 0)
            QCoreApplication::sendEvent(horizontalScrollBar(), event);
        else
            event->ignore();
    }
};

} // namespace

ArchiveFilterBar::ArchiveFilterBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("archive-filter-bar"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 8, 12, 10);
    column_->setSpacing(2);
    sorts_ = group(t.archSortLabel(), ArchiveList::sortKeys(), true);
    filters_ = group(t.archFilterLabel(), ArchiveList::filterKeys(), false);
    divider_ = new QWidget(this);
    divider_->setFixedSize(1, 22);
    divider_->setStyleSheet(QStringLiteral("background: rgba(255,255,255,60);"));
    // The chips must exist before this call, which looks them up by name. The bar is not visible
    // yet, so the looks are set without a fade.
    setChosen(ArchiveList::kDefaultSort, ArchiveList::kDefaultFilter);
    // Arranged for the window it is made in, which the bar spans; its first resize
    // arranges it for its own width. A window not sized yet (a desktop's) is taken for
    // a wide one.
    const QWidget* window = parent ? parent->window() : nullptr;
    // kOneRowWidth + 1 is the smallest width for which arrangementFor() answers one row.
    arrange(arrangementFor(window && window->testAttribute(Qt::WA_Resized) ? window->width() : kOneRowWidth + 1));
}

// Builds a caption followed by one chip per key, in the order of the keys. The flag picks the
// labels, icons, name prefix and signal of the group.
QWidget* ArchiveFilterBar::group(const QString& label, const QStringList& keys, bool sorts)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kChipGap);
    auto* caption = new CachedTextLabel(label, box);
    QFont f = caption->font();
    f.setPixelSize(11);
    caption->setFont(f);
    caption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
    caption->setFixedHeight(kChipHeight);
    row->addWidget(caption);
    for (const QString& key : keys) {
        auto* chip = new Chip(sorts ? sortLabel(t, key) : filterLabel(t, key), sorts ? sortIcon(key) : filterIcon(key),
                              box);
        // sortChip() and filterChip() search by these names, and the prefixes keep a sort and a
        // filter with the same key apart.
        chip->setObjectName((sorts ? QStringLiteral("sort-chip-") : QStringLiteral("filter-chip-")) + key);
        connect(chip, &QAbstractButton::clicked, this, [this, chip, key, sorts] {
            // A tap on the chosen chip is dropped, so a group cannot be cleared by tapping and no
            // needless signal goes out.
            if (chip->chosen())
                return;
            // The tapped chip looks chosen at once; only the one it takes over from
            // fades. A list rebuilt right after an import keeps the window busy, and
            // a chip fading in meanwhile showed nothing but its focus ring.
            chip->setChosen(true, false);
            if (sorts)
                Q_EMIT sortChosen(key);
            else
                Q_EMIT filterChosen(key);
        });
        row->addWidget(chip);
    }
    return box;
}

// The limit itself still counts as narrow.
ArchiveFilterBar::Arrangement ArchiveFilterBar::arrangementFor(int width)
{
    return width <= kOneRowWidth ? Arrangement::twoRows : Arrangement::oneRow;
}

void ArchiveFilterBar::arrange(Arrangement arrangement)
{
    // arranged_ lets the very first call through even if arrangement_ already holds the wanted
    // value.
    if (arranged_ && arrangement == arrangement_)
        return;
    arranged_ = true;
    arrangement_ = arrangement;
    // The groups move to fresh rows; the old rows go.
    for (QWidget* w : {sorts_, filters_, divider_})
        w->setParent(this);
    // Deleting a row also deletes its children, so the groups had to be taken out before this. The
    // column drops a deleted row from its layout by itself.
    for (QWidget* row : std::as_const(rows_))
        delete row;
    rows_.clear();
    auto addRow = [this](const QList<QWidget*>& parts) {
        auto* row = new ChipRow(this);
        auto* inner = new QWidget(row);
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kGroupGap);
        for (QWidget* part : parts) {
            line->addWidget(part, 0, Qt::AlignVCenter);
            // Moving a widget to another parent hides it, so each part has to be shown again.
            part->show();
        }
        line->addStretch(1);
        // Set once the inner layout is filled; from here the scroll area owns the inner widget.
        row->setWidget(inner);
        column_->addWidget(row);
        rows_.append(row);
    };
    if (arrangement == Arrangement::oneRow) {
        addRow({sorts_, divider_, filters_});
    } else {
        // In two rows the divider stays a direct child of the bar outside any layout, and without
        // this it would appear in the bar's corner.
        divider_->hide();
        addRow({sorts_});
        addRow({filters_});
    }
}

// Lights the matching chip in each group and turns off the rest, without emitting a signal. A chip
// already marked by a tap is left as it is, so the fade is seen on the one it replaces. An unknown
// key leaves its group with none chosen.
void ArchiveFilterBar::setChosen(const QString& sortKey, const QString& filterKey)
{
    const bool animate = isVisible();
    for (const QString& key : ArchiveList::sortKeys())
        if (auto* chip = static_cast<Chip*>(sortChip(key)))
            chip->setChosen(key == sortKey, animate);
    for (const QString& key : ArchiveList::filterKeys())
        if (auto* chip = static_cast<Chip*>(filterChip(key)))
            chip->setChosen(key == filterKey, animate);
}

// Touches just the filters that depend on a team. A disabled chip that was chosen stays chosen, so
// changing the active filter is up to the caller.
void ArchiveFilterBar::setTeamFiltersEnabled(bool enabled)
{
    for (const QString& key : ArchiveList::filterKeys())
        if (ArchiveList::isTeamRelativeFilter(key))
            if (QAbstractButton* chip = filterChip(key))
                chip->setEnabled(enabled);
}

// Searches all levels below the bar, so it works in either arrangement. Returns null for an
// unknown key.
QAbstractButton* ArchiveFilterBar::sortChip(const QString& key) const
{
    return findChild<QAbstractButton*>(QStringLiteral("sort-chip-") + key);
}

QAbstractButton* ArchiveFilterBar::filterChip(const QString& key) const
{
    return findChild<QAbstractButton*>(QStringLiteral("filter-chip-") + key);
}

void ArchiveFilterBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The choice depends on width alone, so the height change from 58 for one row to 100 for two
    // cannot switch it back.
    arrange(arrangementFor(event->size().width()));
}

void ArchiveFilterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Square on top (it meets the top bar), rounded below.
    const QRectF r = rect();
    // The corners serve as the control points of the curves. On a bar 400 wide and 58 high the
    // right-hand curve runs from (400, 42) to (384, 58).
    const qreal radius = 16;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    path.closeSubpath();
    p.fillPath(path, QColor::fromRgba(kBar));
}
