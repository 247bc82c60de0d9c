/*
 * Holds reminders in memory in place of a real desktop service, so tests can look at what
 * NotificationService armed, showed or cancelled. Tests set its public fields to make initialise()
 * or pending() fail, or to slip a call into the middle of schedule(), and then read back
 * scheduled, shown and the counters.
 */
#pragma once

#include "platform/NotificationFacility.h"

#include <QString>
#include <functional>
#include <map>

// A facility that keeps what is scheduled and shown, and can be told to fail.
class FakeNotificationFacility : public NotificationFacility {
public:
    struct Entry {
        QString title;
        QString body;
        qint64 atMicros = 0;
    };

    // Keyed by reminder number, so a second schedule() with the same number replaces the first,
    // and titles() and pending() follow number order, not time order.
    std::map<int, Entry> scheduled;
    std::vector<std::pair<int, Entry>> shown;
    // Mutable because pending() is const yet counts its own calls, failed listings included.
    mutable int listings = 0;  // one per reschedule run
    std::optional<QString> initError;
    int initCalls = 0;
    bool listingFails = false;
    // Runs inside schedule(), before the entry is kept: a request arriving mid-run.
    std::function<void(int number)> duringSchedule;

    std::optional<QString> initialise() override
    {
        ++initCalls;
        return initError;
    }
    std::optional<QString> schedule(int number, const QString& title, const QString& body, qint64 atMicros) override
    {
        if (duringSchedule)
            duringSchedule(number);
        scheduled[number] = Entry{title, body, atMicros};
        return std::nullopt;
    }
    std::optional<QString> show(int number, const QString& title, const QString& body) override
    {
        shown.emplace_back(number, Entry{title, body, 0});
        return std::nullopt;
    }
    std::optional<QList<int>> pending() const override
    {
        ++listings;
        if (listingFails)
            return std::nullopt;
        QList<int> numbers;
        for (const auto& e : scheduled)
            numbers << e.first;
        return numbers;
    }
    bool cancel(int number) override { return scheduled.erase(number) > 0; }
    void cancelAll() override { scheduled.clear(); }

    QStringList titles() const
    {
        QStringList out;
        for (const auto& e : scheduled)
            out << e.second.title;
        return out;
    }
};
