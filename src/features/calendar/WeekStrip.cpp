/*
 * Paints the seven days around the selected one and turns a tap into a date. showWeek() stores the
 * state and works out monday_, from which painting, tapping and days() all count forward, so a
 * week across two months needs no special case. WeekDays reads that state through strip_ and keeps
 * none of its own. Taps and arrows only emit signals; another week appears when showWeek() is
 * called with a day in it.
 */
#include "features/calendar/WeekStrip.h"

#include "core/AppIcon.h"
#include "features/calendar/CalendarLook.h"
#include "l10n/AppLocale.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

using namespace CalendarLook;

namespace {
constexpr int kCircle = 30;
constexpr int kStripHeight = 68;
} // namespace

class WeekDays : public QWidget {
public:
    explicit WeekDays(WeekStrip* strip)
        : QWidget(strip)
        , strip_(strip)
    {
        setObjectName(QStringLiteral("week-days"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kStripHeight);
    }

    QSize sizeHint() const override { return { 7 * 44, kStripHeight }; }
    QSize minimumSizeHint() const override { return { 7 * 32, kStripHeight }; }

    QRect cell(int index) const
    {
        // Each cell starts where the one before ends, so the rounding of width / 7 leaves no gaps.
        const int x0 = index * width() / 7;
        const int x1 = (index + 1) * width() / 7;
        return { x0, 0, x1 - x0, height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppLocalizations& t = AppLocale::textsOf(this);
        QFont initial = font();
        initial.setPixelSize(11);
        initial.setBold(true);
        QFont number = font();
        number.setPixelSize(14);
        for (int i = 0; i < 7; ++i) {
            const QDate day = strip_->monday_.addDays(i);
            const QRect box = cell(i);
            p.setFont(initial);
            p.setPen(QColor(255, 255, 255, 150));
            p.drawText(QRect(box.left(), 2, box.width(), 16), Qt::AlignCenter, CalendarDateTexts::weekdayInitial(i, t));
            // 30 px wide around the middle of the cell and from 20 to 50 in height, under the
            // initial, which takes 2 to 18.
            const QRectF circle(box.center().x() - kCircle / 2.0, 20, kCircle, kCircle);
            const bool selected = day == strip_->selected_;
            // A selected day is drawn as selected even when it is today.
            const bool today = !selected && day == strip_->today_;
            QColor ink = Qt::white;
            QColor dot = QColor::fromRgba(kAmber);
            if (selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawEllipse(circle);
                ink = QColor::fromRgba(kPanel);
                dot = ink;
            } else if (today) {
                p.setPen(QPen(QColor::fromRgba(kAmber), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle);
                ink = QColor::fromRgba(kAmber);
            }
            number.setBold(selected || today);
            p.setFont(number);
            p.setPen(ink);
            p.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
            if (strip_->hasDot(day)) {
                p.setPen(Qt::NoPen);
                // The dot's centre is at 50 + 8 = 58, below the circle and on the strip's own
                // background, so the selected day's dot is white and not the ink used on the white
                // circle.
                p.setBrush(selected ? QColor(Qt::white) : dot);
                p.drawEllipse(QPointF(circle.center().x(), circle.bottom() + 8), kDot / 2.0, kDot / 2.0);
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The width is checked because the next line divides by it.
        if (event->button() != Qt::LeftButton || width() <= 0)
            return;
        // At a width of 280, x = 130 gives 910 / 280 = 3, the Thursday. Clamping keeps a release
        // outside the widget on the first or last day.
        const int index = std::clamp(int(event->position().x()) * 7 / width(), 0, 6);
        Q_EMIT strip_->dayTapped(strip_->monday_.addDays(index));
    }

private:
    WeekStrip* strip_;
};

WeekStrip::WeekStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("week-strip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 8);
    row->setSpacing(0);
    previous_ = CalendarLook::arrowButton(CalendarLook::Arrow::previous, QStringLiteral("week-previous"), this);
    next_ = CalendarLook::arrowButton(CalendarLook::Arrow::next, QStringLiteral("week-next"), this);
    // Must be a WeekDays: dayRect() casts it back without a check.
    daysView_ = new WeekDays(this);
    row->addWidget(previous_);
    row->addWidget(daysView_, 1);
    row->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, &WeekStrip::previousWeek);
    connect(next_, &QToolButton::clicked, this, &WeekStrip::nextWeek);
}

void WeekStrip::showWeek(const QDate& selected, const QDate& today, const QSet<QDate>& eventDays)
{
    selected_ = selected;
    today_ = today;
    // The week follows from the selected day alone, so whoever answers an arrow has to pass a day
    // of the new week.
    monday_ = CalendarDays::mondayOf(selected);
    eventDays_ = eventDays;
    // A repaint is enough, as the strip's height is the same for every week.
    daysView_->update();
}

// Monday first. Before the first showWeek() monday_ is null, and so are the seven dates.
QList<QDate> WeekStrip::days() const
{
    QList<QDate> days;
    for (int i = 0; i < 7; ++i)
        days << monday_.addDays(i);
    return days;
}

QRect WeekStrip::dayRect(int index) const
{
    return static_cast<WeekDays*>(daysView_)->cell(index).translated(daysView_->pos());
}
