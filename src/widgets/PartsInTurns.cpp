#include "widgets/PartsInTurns.h"

#include <QCoreApplication>
#include <QEvent>
#include <iterator>

namespace {

const QEvent::Type kNextPart = QEvent::Type(QEvent::registerEventType());

} // namespace

void PartsInTurns::start(std::vector<Part> parts)
{
    cancel();
    parts_.assign(std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    runNext();
}

void PartsInTurns::cancel()
{
    ++run_;
    parts_.clear();
    QCoreApplication::removePostedEvents(this, kNextPart);
}

void PartsInTurns::runNext()
{
    if (parts_.empty())
        return;
    const int run = run_;
    Part part = std::move(parts_.front());
    parts_.pop_front();
    running_ = true;
    part();
    running_ = false;
    // A part may have started a new build or given this one up. The next part waits
    // behind the paint of this one: a widget's update is posted at low priority, and
    // an event of higher priority posted later would go first.
    if (run == run_ && !parts_.empty())
        QCoreApplication::postEvent(this, new QEvent(kNextPart), Qt::LowEventPriority);
}

void PartsInTurns::customEvent(QEvent* event)
{
    if (event->type() == kNextPart)
        runNext();
    else
        QObject::customEvent(event);
}
