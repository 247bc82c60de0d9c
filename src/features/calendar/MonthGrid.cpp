/*
 * Paints a month as rows of seven cells in one widget and turns a tap into a date. MonthGrid holds
 * the month, the selected day, today and the days with events; MonthCells keeps no copy and reads
 * them through grid_ on each paint and tap. Cells are numbered from 0 in reading order, with the
 * blank ones before day 1 counted, and day numbers are converted to and from that index. Taps and
 * arrows only emit signals: what is shown changes when showMonth() is called.
 */
#include "features/calendar/MonthGrid.h"

#include "core/AppIcon.h"
#include "features/calendar/CalendarLook.h"
#include "l10n/AppLocale.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace CalendarLook;

// The painted days of the grid; taps on a day cell select it.
class MonthCells : public QWidget {
public:
    explicit MonthCells(MonthGrid* grid)
        : QWidget(grid)
        , grid_(grid)
    {
        setObjectName(QStringLiteral("month-grid-cells"));
        setCursor(Qt::PointingHandCursor);
    }

    // The height follows the rows of the month in grid_, so it has to be asked for again after the
    // month changes.
    QSize sizeHint() const override { return { 7 * 40, grid_->rowCount() * kCellHeight }; }
    QSize minimumSizeHint() const override { return { 7 * 28, grid_->rowCount() * kCellHeight }; }

    QRect cell(int index) const
    {
        const int row = index / 7;
        const int column = index % 7;
        // Both edges come from the full width, so rounding leaves no gap: at 300 px the first
        // columns run from 0 to 42 and from 42 to 85, and the last ends at 300.
        const int x0 = column * width() / 7;
        const int x1 = (column + 1) * width() / 7;
        return { x0, row * kCellHeight, x1 - x0, kCellHeight };
    }

    // The day at a point of this widget, or 0 for a blank cell before the first day or after the
    // last. With two blank cells, a tap in the second row and fourth column has index 7 + 3 = 10
    // and gives day 10 - 2 + 1 = 9.
    int dayAt(const QPoint& point) const
    {
        // Stops a division by zero, and a point above the widget, which integer division could
        // count as the first row.
        if (width() <= 0 || point.y() < 0)
            return 0;
        // A button released beside the widget counts for the nearest column.
        const int column = std::clamp(point.x() * 7 / width(), 0, 6);
        const int index = (point.y() / kCellHeight) * 7 + column;
        const int day = index - grid_->leadingBlankCells() + 1;
        return day >= 1 && day <= grid_->dayCellCount() ? day : 0;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont number = font();
        number.setPixelSize(14);
        const int lead = grid_->leadingBlankCells();
        for (int day = 1; day <= grid_->dayCellCount(); ++day) {
            const QRectF box = QRectF(cell(lead + day - 1)).adjusted(3, 3, -3, -3);
            const bool selected = grid_->isSelectedCell(day);
            // Selection goes before today: a day that is both gets the white fill and no ring.
            const bool today = !selected && QDate(grid_->year_, grid_->month_, day) == grid_->today_;
            QColor ink = Qt::white;
            QColor dot = QColor::fromRgba(kAmber);
            number.setBold(selected || today);
            if (selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawRoundedRect(box, 10, 10);
                ink = QColor::fromRgba(kPanel);
                // The dot lies inside the white fill here, so it takes the dark ink of the number.
                dot = ink;
            } else if (today) {
                p.setPen(QPen(QColor::fromRgba(kAmber), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(box, 10, 10);
                ink = QColor::fromRgba(kAmber);
            }
            p.setFont(number);
            p.setPen(ink);
            // Ends above the bottom of the cell to leave room for the dot, whether the day has one
            // or not, so all numbers sit at the same height.
            const QRectF numberBox(box.left(), box.top() + 2, box.width(), box.height() - kDot - 8);
            p.drawText(numberBox, Qt::AlignCenter, QString::number(day));
            if (grid_->hasDot(day)) {
                p.setPen(Qt::NoPen);
                p.setBrush(dot);
                p.drawEllipse(QPointF(box.center().x(), box.bottom() - kDot - 2), kDot / 2.0, kDot / 2.0);
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Day 0, a blank cell, emits nothing.
        if (const int day = dayAt(event->position().toPoint()))
            Q_EMIT grid_->dayTapped(QDate(grid_->year_, grid_->month_, day));
    }

private:
    MonthGrid* grid_;
};

MonthGrid::MonthGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("month-grid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 8);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    previous_ = arrowButton(CalendarLook::Arrow::previous, QStringLiteral("month-previous"), this);
    next_ = arrowButton(CalendarLook::Arrow::next, QStringLiteral("month-next"), this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("month-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: bold;"));
    header->addWidget(previous_);
    header->addWidget(title_, 1);
    header->addWidget(next_);
    column->addLayout(header);
    connect(previous_, &QToolButton::clicked, this, &MonthGrid::previousMonth);
    connect(next_, &QToolButton::clicked, this, &MonthGrid::nextMonth);

    // Seven equal columns without spacing, to stand over the cells, which divide the same width by
    // seven.
    auto* names = new QGridLayout;
    names->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* name = new QLabel(this);
        name->setObjectName(QStringLiteral("month-weekday"));
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6); font-size: 12px; font-weight: bold;"));
        names->addWidget(name, 0, i);
        names->setColumnStretch(i, 1);
        weekdays_.append(name);
    }
    column->addLayout(names);

    // Made last, with this grid as parent, so its position is already in the grid's coordinates;
    // cellRect() counts on that.
    cells_ = new MonthCells(this);
    column->addWidget(cells_);
}

void MonthGrid::showMonth(int year, int month, const QDate& selected, const QDate& today, const QSet<int>& eventDays)
{
    // Stored before anything else: rowCount() below works from year_ and month_.
    year_ = year;
    month_ = month;
    selected_ = selected;
    today_ = today;
    eventDays_ = eventDays;
    const AppLocalizations& t = AppLocale::textsOf(this);
    title_->setText(CalendarDateTexts::monthTitle(year, month, t));
    for (int i = 0; i < 7; ++i)
        weekdays_[i]->setText(CalendarDateTexts::weekdayInitial(i, t));
    // Months differ in their number of rows, so the fixed height is set anew each time, and the
    // repaint covers changes that leave the height as it was.
    cells_->setFixedHeight(rowCount() * kCellHeight);
    cells_->updateGeometry();
    cells_->update();
}

int MonthGrid::leadingBlankCells() const
{
    return CalendarDays::leadingBlankCells(year_, month_);
}

int MonthGrid::dayCellCount() const
{
    return CalendarDays::daysInMonth(year_, month_);
}

// Rounds up to whole weeks: 2 blank cells and 31 days give (2 + 31 + 6) / 7 = 5 rows, 6 blank
// cells and 31 days give 6, and 28 days with no blank cell give 4.
int MonthGrid::rowCount() const
{
    return (leadingBlankCells() + dayCellCount() + 6) / 7;
}

QRect MonthGrid::cellRect(int day) const
{
    // The cast holds because the constructor makes cells_ a MonthCells; the header knows it only
    // as a QWidget.
    const QRect inCells = static_cast<MonthCells*>(cells_)->cell(leadingBlankCells() + day - 1);
    return inCells.translated(cells_->pos());
}

bool MonthGrid::isSelectedCell(int day) const
{
    // Compares whole dates, so a selected day of another month marks no cell here.
    return selected_ == QDate(year_, month_, day);
}

QString MonthGrid::titleText() const
{
    return title_->text();
}

QStringList MonthGrid::weekdayTexts() const
{
    QStringList texts;
    for (const QLabel* label : weekdays_)
        texts << label->text();
    return texts;
}
