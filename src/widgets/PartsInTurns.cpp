#include "widgets/PartsInTurns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <iterator>

namespace {

// Looks, after a sync of the window, whether the awaited widget can still be painted.
const QEvent::Type kLookAgain = QEvent::Type(QEvent::registerEventType());

} // namespace

PartsInTurns::PartsInTurns()
    : next_(new QTimer(this))
{
    next_->setSingleShot(true);
    next_->setInterval(0);
    connect(next_, &QTimer::timeout, this, &PartsInTurns::runNext);
}

void PartsInTurns::start(std::vector<Part> parts)
{
    cancel();
    parts_.assign(std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    runNext();
}

void PartsInTurns::showPolished(std::initializer_list<QWidget*> made)
{
    for (QWidget* widget : made) {
        if (!widget)
            continue;
        widget->ensurePolished();
        widget->show();
    }
}

void PartsInTurns::cancel()
{
    ++run_;
    parts_.clear();
    stopWaiting();
    next_->stop();
    QCoreApplication::removePostedEvents(this, kLookAgain);
}

void PartsInTurns::nextAfterPaintOf(QWidget* shown)
{
    stopWaiting();
    if (!shown)
        return;
    // Watched from now on: a paint while the part still runs counts too.
    waiting_ = true;
    awaited_ = shown;
    window_ = shown->window();
    awaited_->installEventFilter(this);
    if (window_ != awaited_)
        window_->installEventFilter(this);
}

void PartsInTurns::stopWaiting()
{
    if (awaited_)
        awaited_->removeEventFilter(this);
    if (window_)
        window_->removeEventFilter(this);
    waiting_ = false;
    painted_ = false;
    awaited_ = nullptr;
    window_ = nullptr;
}

bool PartsInTurns::unseen() const
{
    // Gone or hidden (another page over it): no paint of it would come. A widget
    // merely out of sight is waited for: while the page is still being laid out its
    // place is not final, and it is painted once scrolled or sized into view.
    return !awaited_ || !awaited_->isVisible();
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
    // A part may have started a new build or given this one up.
    if (run != run_ || parts_.empty()) {
        if (run == run_)
            stopWaiting();
        return;
    }
    if (!waiting_ || painted_ || unseen())
        postNext();
}

void PartsInTurns::postNext()
{
    stopWaiting();
    // Started while a paint or this part is delivered, it fires in a later turn.
    next_->start();
}

bool PartsInTurns::eventFilter(QObject* watched, QEvent* event)
{
    if (!waiting_) {
    } else if (watched == awaited_ && event->type() == QEvent::Paint) {
        if (running_)
            painted_ = true;
        else
            postNext();
    } else if (watched == window_ && event->type() == QEvent::UpdateRequest && !running_) {
        // Looked at once the window has synced: the request is delivered before its paint.
        QCoreApplication::postEvent(this, new QEvent(kLookAgain), Qt::LowEventPriority);
    }
    return QObject::eventFilter(watched, event);
}

void PartsInTurns::customEvent(QEvent* event)
{
    if (event->type() == kLookAgain) {
        if (waiting_ && !running_ && unseen())
            postNext();
    } else
        QObject::customEvent(event);
}
