/*
 * Shows one floating notice at a time over a window and keeps the rest in a queue. show appends a
 * notice with the scope open at that moment, and showNext builds the widget and starts the timer;
 * a timeout or a dismissal runs hideCurrent, which closes the notice and calls showNext again.
 * current_, currentScope_, currentDuration_ and the timer describe the visible notice together:
 * showNext and replace set them, closeCurrent resets them.
 */
#include "widgets/NoticeHost.h"

#include "widgets/FloatingNotice.h"

#include <QEvent>
#include <algorithm>
#include <QTimer>
#include <QWidget>

// The window is the QObject parent, so the host is deleted with it.
NoticeHost::NoticeHost(QWidget* window) : QObject(window), window_(window), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("notice-host"));
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);  // a coarse timer may close a 6-second notice 5 % early
    connect(timer_, &QTimer::timeout, this, &NoticeHost::hideCurrent);
    window_->installEventFilter(this);
}

NoticeHost* NoticeHost::install(QWidget* window)
{
    if (auto* existing = window->findChild<NoticeHost*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new NoticeHost(window);
}

NoticeHost* NoticeHost::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<NoticeHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

std::chrono::milliseconds NoticeHost::remaining() const
{
    // An inactive QTimer reports -1 as its remaining time, hence this check and the clamp below.
    if (!current_ || !timer_->isActive())
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::max(0, timer_->remainingTime()));
}

void NoticeHost::show(Notice notice)
{
    // The scope is fixed when the notice is requested, so a waiting notice keeps it even if
    // another scope opens before its turn.
    queue_.push_back(Waiting{std::move(notice), innermostScope()});
    if (!current_)
        showNext();
}

void NoticeHost::hideCurrent()
{
    closeCurrent();
    showNext();
}

void NoticeHost::clear()
{
    queue_.clear();
    closeCurrent();
    // This path skips showNext, so it has to send the signal itself.
    Q_EMIT currentChanged();
}

void NoticeHost::replace(Notice notice, const std::function<bool(FloatingNotice& shown)>& refill)
{
    queue_.clear();
    // With the queue empty and the old notice closed, show displays the new one at once.
    if (!current_ || !refill || !refill(*current_)) {
        closeCurrent();
        show(std::move(notice));
        return;
    }
    current_->takeSurface(notice);
    currentScope_ = innermostScope();
    currentDuration_ = notice.duration.count() > 0 ? notice.duration : kDefaultDuration;
    place();
    current_->raise();
    current_->announce();
    // Restarting gives the new content its full time. With scale 0.01, 4000 ms becomes 40 ms;
    // results that truncate to 0 are raised to 1 ms.
    timer_->start(std::max<int>(1, int(double(currentDuration_.count()) * timeScale_)));
    Q_EMIT currentChanged();
}

void NoticeHost::closeCurrent()
{
    timer_->stop();
    currentDuration_ = std::chrono::milliseconds(0);
    currentScope_ = nullptr;
    if (current_) {
        // current_ is cleared before hiding, so a dismissal sent meanwhile no longer matches it.
        // deleteLater is needed because this can run inside the notice's own signal.
        FloatingNotice* closing = current_;
        current_ = nullptr;
        closing->hide();
        closing->deleteLater();
    }
}

void NoticeHost::showNext()
{
    // The signal is sent even with nothing to show, which tells listeners that the last notice has
    // gone.
    if (current_ || queue_.empty()) {
        Q_EMIT currentChanged();
        return;
    }
    Waiting waiting = std::move(queue_.front());
    queue_.pop_front();
    const Notice& next = waiting.notice;
    currentDuration_ = next.duration.count() > 0 ? next.duration : kDefaultDuration;
    auto* notice = new FloatingNotice(next, window_);
    current_ = notice;
    currentScope_ = waiting.scope;
    // The comparison ignores a late dismissal from a closed notice, which would otherwise close
    // its successor.
    connect(notice, &FloatingNotice::dismissed, this, [this, notice] {
        if (current_ == notice)
            hideCurrent();
    });
    place();
    notice->show();
    notice->raise();
    timer_->start(std::max<int>(1, int(double(currentDuration_.count()) * timeScale_)));
    Q_EMIT currentChanged();
}

// With side margins of 15, a window 1000 wide has 970 available; the width is capped at 720 and x
// is 15 + 125 = 140. A window 400 wide gives width 370 at x = 15.
void NoticeHost::place()
{
    if (!current_)
        return;
    const QMargins m = current_->outerMargin();
    const int available = window_->width() - m.left() - m.right();
    const int width = std::max(0, std::min(available, kMaxWidth));
    const int height = current_->hasHeightForWidth() ? current_->heightForWidth(width)
                                                     : current_->sizeHint().height();
    const int x = m.left() + (available - width) / 2;
    const int y = window_->height() - bottomInset() - m.bottom() - height;
    current_->setGeometry(x, y, width, height);
}

void NoticeHost::setBottomInset(QWidget* owner, int pixels)
{
    insetOwner_ = owner;
    bottomInset_ = std::max(0, pixels);
    place();
}

int NoticeHost::bottomInset() const
{
    // insetOwner_ becomes null when the owner is destroyed, so its inset lapses without a call.
    return insetOwner_ && insetOwner_->isVisible() ? bottomInset_ : 0;
}

void NoticeHost::openScope(QWidget* scope)
{
    if (!scope)
        return;
    const auto found = std::find(scopes_.begin(), scopes_.end(), scope);
    // Reopening only moves the scope to the back; its destroyed connection already exists.
    if (found != scopes_.end()) {
        scopes_.erase(found);
    } else {
        // Only the address is kept past this point: it names the scope's notices.
        const QObject* id = scope;
        connect(scope, &QObject::destroyed, this, [this, id] { endScopes({id}); });
    }
    scopes_.push_back(scope);
}

void NoticeHost::endScopesIn(const QWidget* root)
{
    if (!root)
        return;
    // Collected first because endScopes erases from scopes_.
    std::vector<const QObject*> ended;
    for (QWidget* scope : scopes_)
        if (scope == root || root->isAncestorOf(scope))
            ended.push_back(scope);
    endScopes(ended);
}

bool NoticeHost::scopeOpen(const QWidget* scope) const
{
    return std::find(scopes_.begin(), scopes_.end(), scope) != scopes_.end();
}

const QObject* NoticeHost::innermostScope() const
{
    return scopes_.empty() ? nullptr : scopes_.back();
}

void NoticeHost::endScopes(const std::vector<const QObject*>& ended)
{
    if (ended.empty())
        return;
    // A null scope never counts as ended, so notices shown outside any scope stay.
    const auto isEnded = [&ended](const QObject* scope) {
        return scope && std::find(ended.begin(), ended.end(), scope) != ended.end();
    };
    std::erase_if(scopes_, [&](QWidget* scope) { return isEnded(scope); });
    // The queue is purged before hideCurrent runs, or showNext could bring up a notice of an ended
    // scope.
    std::erase_if(queue_, [&](const Waiting& waiting) { return isEnded(waiting.scope); });
    if (current_ && isEnded(currentScope_)) {
        // Hidden at once: a press on its place must not reach an action of a scope
        // that is gone.
        hideCurrent();
        return;
    }
    Q_EMIT currentChanged();
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    // A new child is stacked above the notice. Raising waits for the next event loop turn, when
    // the child has been set up, and checks current_ again since the notice may have closed by
    // then.
    if (watched == window_ && event->type() == QEvent::ChildAdded && current_)
        QTimer::singleShot(0, this, [this] {
            if (current_)
                current_->raise();
        });
    return QObject::eventFilter(watched, event);
}
