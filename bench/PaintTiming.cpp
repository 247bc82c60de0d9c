#include "PaintTiming.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <algorithm>

PaintWatch::PaintWatch(QWidget* part)
    : part_(part)
{
    // Widgets made after the input (an answer opened by a search) count as well: the
    // whole application is watched and each paint checked against the part.
    qApp->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    qApp->removeEventFilter(this);
}

bool PaintWatch::waitPainted(int before, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (paints_ <= before) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && part_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == part_ || part_->isAncestorOf(widget))
            ++paints_;
    }
    return QObject::eventFilter(watched, event);
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
