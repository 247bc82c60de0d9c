#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>

// A screen's coach-mark tour: true when the user went through it to its end, false
// when the user skipped or closed it.
using TourRoutine = std::function<QCoro::Task<bool>()>;

// The tours of the screens that are open, by key. A screen registers its routines
// while it exists ("calendar", "calendar:detail" ...); the guided tours run them by
// key after opening the screen.
//
// By convention the screen key alone names the screen's plain tour, the key followed
// by ":essential" the short one of the full guided tour and the key followed by
// ":detail" the long one of the chapters; "howto" closes the full guided tour.
class ScreenTours {
public:
    // A screen just opened registers within a frame or two: `run` waits up to
    // kWaitAttempts times kWaitStep for a routine to appear.
    static constexpr int kWaitAttempts = 40;
    static constexpr std::chrono::milliseconds kWaitStep { 25 };

    // Stores the routine under the key, replacing an earlier one; returns it.
    static TourRoutine registerTour(const QString& key, TourRoutine routine);
    static void unregisterTour(const QString& key);
    static bool has(const QString& key);
    // Runs the key's routine, waiting briefly for one to be registered; true when
    // none comes, so a missing tour never stops a guided tour.
    static QCoro::Task<bool> run(QString key);

    // What a screen holds for as long as it exists: its routines stay registered
    // until it is destroyed, and a later screen that registered the same key keeps
    // its own routine when this one goes.
    class Registration {
    public:
        Registration() = default;
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        void add(const QString& key, TourRoutine routine);
        void clear();

    private:
        QList<QPair<QString, quint64>> entries_;
    };

    // Tests shorten the wait and start from an empty registry.
    static void setWaitStep(std::chrono::milliseconds step);
    static void resetForTests();

private:
    static quint64 store(const QString& key, TourRoutine routine);
    static void removeIfOwned(const QString& key, quint64 serial);
};
