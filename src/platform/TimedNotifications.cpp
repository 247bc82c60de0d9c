/*
 * Keeps scheduled notifications in a map by number and drives them with one single-shot timer.
 * Each change to the map ends in rearm(), which sets the timer for the earliest instant or stops
 * it when nothing is armed. The timeout runs fireDue(), which shows what is due and arms the timer
 * again. show() goes straight to the notifier and leaves the map alone.
 */
#include "platform/TimedNotifications.h"

#include "core/Clock.h"

#include <algorithm>
#include <vector>

TimedNotifications::TimedNotifications(std::shared_ptr<DesktopNotifier> notifier, std::chrono::milliseconds recheck,
                                       QObject* parent)
    : QObject(parent), notifier_(std::move(notifier)), recheck_(recheck)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TimedNotifications::fireDue);
}

std::optional<QString> TimedNotifications::initialise()
{
    if (!notifier_ || !notifier_->reachable())
        return QStringLiteral("the desktop's notification service (org.freedesktop.Notifications) is not reachable");
    return std::nullopt;
}

std::optional<QString> TimedNotifications::schedule(int number, const QString& title, const QString& body,
                                                    qint64 atMicros)
{
    // A number already armed is overwritten, so scheduling it again moves the notification instead
    // of adding a second one.
    armed_[number] = Armed{title, body, atMicros};
    rearm();
    return std::nullopt;
}

std::optional<QString> TimedNotifications::show(int, const QString& title, const QString& body)
{
    if (!notifier_ || !notifier_->notify(title, body))
        return QStringLiteral("the notification could not be sent to the desktop");
    return std::nullopt;
}

std::optional<QList<int>> TimedNotifications::pending() const
{
    QList<int> numbers;
    for (const auto& entry : armed_)
        numbers.append(entry.first);
    return numbers;
}

bool TimedNotifications::cancel(int number)
{
    armed_.erase(number);
    rearm();
    return true;
}

void TimedNotifications::cancelAll()
{
    armed_.clear();
    rearm();
}

void TimedNotifications::fireDue()
{
    const qint64 now = Clock::nowMicros();
    std::vector<std::pair<int, Armed>> due;
    // Due entries leave the map before the first is shown. Those with the same instant stay in
    // number order, since the map is sorted and the sort below is stable.
    for (auto it = armed_.begin(); it != armed_.end();) {
        if (it->second.atMicros <= now) {
            due.emplace_back(it->first, std::move(it->second));
            it = armed_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.second.atMicros < b.second.atMicros; });
    for (const auto& [number, entry] : due)
        show(number, entry.title, entry.body);
    rearm();
}

void TimedNotifications::rearm()
{
    if (armed_.empty()) {
        timer_.stop();
        return;
    }
    qint64 next = armed_.begin()->second.atMicros;
    for (const auto& entry : armed_)
        next = std::min(next, entry.second.atMicros);
    // Rounded up to whole milliseconds, or the timer could run out just before the instant: 1500
    // µs left gives 2499 / 1000 = 2 ms. An instant already past gives 0.
    const qint64 leftMillis = std::max<qint64>(0, (next - Clock::nowMicros() + 999) / 1000);
    timer_.start(int(std::min<qint64>(leftMillis, recheck_.count())));
}
