#pragma once

#ifndef Q_MOC_RUN // moc cannot read the coroutine headers
#include "logic/tours/ScreenTours.h"

#include <QCoro/QCoroTask>
#endif
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Builds one screen a guided tour opens, as a page of the window's navigator.
using TourScreenFactory = std::function<QWidget*(QWidget* parent)>;

// The guided tours as the home screen runs them: the welcome sheet on the first
// start, the tours the tutorial asks for (TourRequest), the screens each tour opens
// over the home screen, and the reload of the real data once a tour is over.
//
// The home screen is the context of every tour: a tour ends at the next step once it
// is no longer shown. The screens are opened with the factories given by screen key
// ("scouting", "team", "calendar" ...); a key without a factory is a screen the
// application does not have, and its tour runs in place (it counts as completed
// when nothing registers it).
class GuidedTour : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The home screen when it is shown; nullptr otherwise.
        std::function<QWidget*()> home;
        // Rebuilds the home screen on the real data.
        std::function<void()> reloadHome;
        QHash<QString, TourScreenFactory> screens;
        // The tutorial's practice page of a chapter, opened after a completed
        // chapter; nullptr (or empty) when there is none.
        std::function<QWidget*(const QString& chapter, QWidget* parent)> practicePage;
    };

    GuidedTour(Hooks hooks, QObject* parent = nullptr);

    // On the first start only: marks the tour as seen, then (after the current frame)
    // shows the welcome sheet and runs the full tour when the user asks for it.
    void offerWelcome();

    // Runs the tour of the latest request (the full tour when it names no chapter).
    QCoro::Task<> runRequested(std::optional<QString> chapter);

    // Whether the welcome sheet or a tour is under way.
    bool busy() const { return busy_ > 0; }

    // The target-less opening and closing steps of the full tour.
    static QCoro::Task<bool> welcomeStep(QWidget* context);
    static QCoro::Task<bool> goodbyeStep(QWidget* context);

Q_SIGNALS:
    // A requested tour ended and the home screen was reloaded.
    void tourFinished(bool completed);

private:
    QCoro::Task<> offerWelcomeNow();

    Hooks hooks_;
    int busy_ = 0;
};
