#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>

namespace gateway {

// How many wrong passwords are let through before a sign-in has to wait, and how long it waits.
// Each kind of count has its own allowance: one client guessing one account, one client trying
// many accounts, and many clients guessing one account. The waits double from `firstWaitSecs`
// with every further failure up to `longestWaitSecs`, so the real owner is never shut out for
// longer than that, and a count is forgotten `forgetAfterSecs` after its last failure.
// The account's own wait holds only addresses that have failed for it at least
// `ownTriesWhileAccountWaits` times: guessers spread over many addresses cannot keep the owner out
// from an address of his own, while each of their addresses gets no more than those few tries.
struct SignInLimits {
    int perAccountAndAddress = 5;
    int perAddress = 20;
    int perAccount = 50;
    int ownTriesWhileAccountWaits = 2;
    int firstWaitSecs = 2;
    int longestWaitSecs = 900;
    int forgetAfterSecs = 3600;
};

// Counts failed password sign-ins per account, per client address and per both, and tells how long
// a new attempt has to wait. Safe to call from every worker at once.
class SignInGuard {
public:
    SignInGuard(SignInLimits limits, std::function<qint64()> nowSecs);

    // Takes an attempt for `account` from `address`: the seconds it has to wait, or 0 when it may
    // check the password. An attempt taken counts as failed until `succeeded` says otherwise, so
    // that attempts arriving together cannot pass the allowance side by side.
    qint64 admit(const QString& account, const QByteArray& address);
    // The attempt taken had the right password: the account's counts start again, and the
    // address's count forgets this attempt.
    void succeeded(const QString& account, const QByteArray& address);

private:
    struct Count {
        int failures = 0;
        qint64 lastFailure = 0;
        qint64 lockedUntil = 0;
    };
    static QByteArray keyOf(char kind, const QString& account, const QByteArray& address);
    // Failures of the count under `key` that are not yet forgotten.
    int failuresOf(const QByteArray& key, qint64 now) const;
    void count(const QByteArray& key, int allowance, qint64 now);
    void forgetOld(qint64 now);

    SignInLimits limits_;
    std::function<qint64()> now_;
    QMutex mutex_;
    QHash<QByteArray, Count> counts_;
};

} // namespace gateway
