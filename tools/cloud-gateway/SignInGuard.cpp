#include "SignInGuard.h"

#include <QMutexLocker>
#include <algorithm>

namespace gateway {

namespace {

// Above this many counts the stale ones are swept out, so that a spray of addresses or account
// names cannot make the table grow without end.
constexpr int kSweepAbove = 10000;

} // namespace

SignInGuard::SignInGuard(SignInLimits limits, std::function<qint64()> nowSecs)
    : limits_(limits), now_(std::move(nowSecs))
{
}

QByteArray SignInGuard::keyOf(char kind, const QString& account, const QByteArray& address)
{
    // The parts are separated by a byte that neither an address nor a UTF-8 text holds.
    QByteArray key(1, kind);
    if (kind != 'd')
        key += account.toUtf8();
    key += '\xff';
    if (kind != 'a')
        key += address;
    return key;
}

int SignInGuard::failuresOf(const QByteArray& key, qint64 now) const
{
    const auto it = counts_.constFind(key);
    if (it == counts_.constEnd() || now - it->lastFailure > limits_.forgetAfterSecs)
        return 0;
    return it->failures;
}

void SignInGuard::count(const QByteArray& key, int allowance, qint64 now)
{
    if (allowance <= 0)
        return;
    Count& c = counts_[key];
    if (c.failures > 0 && now - c.lastFailure > limits_.forgetAfterSecs)
        c = Count{};
    ++c.failures;
    c.lastFailure = now;
    if (c.failures < allowance)
        return;
    // The last allowed failure starts the first wait; every one after it doubles the wait.
    const int doublings = std::min(c.failures - allowance, 30);
    const qint64 wait = std::min<qint64>(limits_.longestWaitSecs, qint64(limits_.firstWaitSecs) << doublings);
    c.lockedUntil = now + std::max<qint64>(1, wait);
}

qint64 SignInGuard::admit(const QString& account, const QByteArray& address)
{
    const qint64 now = now_();
    QMutexLocker lock(&mutex_);
    qint64 wait = 0;
    for (const char kind : {'p', 'a', 'd'}) {
        const auto it = counts_.constFind(keyOf(kind, account, address));
        if (it == counts_.constEnd())
            continue;
        if (kind == 'a' && failuresOf(keyOf('p', account, address), now) < limits_.ownTriesWhileAccountWaits)
            continue;
        wait = std::max(wait, it->lockedUntil - now);
    }
    if (wait > 0)
        return wait;
    if (counts_.size() > kSweepAbove)
        forgetOld(now);
    count(keyOf('p', account, address), limits_.perAccountAndAddress, now);
    count(keyOf('d', account, address), limits_.perAddress, now);
    count(keyOf('a', account, address), limits_.perAccount, now);
    return 0;
}

void SignInGuard::succeeded(const QString& account, const QByteArray& address)
{
    QMutexLocker lock(&mutex_);
    counts_.remove(keyOf('p', account, address));
    counts_.remove(keyOf('a', account, address));
    const auto it = counts_.find(keyOf('d', account, address));
    if (it == counts_.end())
        return;
    // Below the allowance there was no wait before this attempt was taken; it started none.
    if (--it->failures < limits_.perAddress)
        it->lockedUntil = 0;
    if (it->failures <= 0)
        counts_.erase(it);
}

void SignInGuard::forgetOld(qint64 now)
{
    for (auto it = counts_.begin(); it != counts_.end();) {
        const bool stale = it->lockedUntil <= now && now - it->lastFailure > limits_.forgetAfterSecs;
        it = stale ? counts_.erase(it) : std::next(it);
    }
}

} // namespace gateway
