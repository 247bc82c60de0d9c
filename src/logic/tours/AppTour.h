#pragma once

#include "logic/tours/TourStage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

// The guided tours on the demo team: the full tour (a short walk through the home
// screen, live scouting, the roster and the statistics table) and the tutorial's
// chapters, each of which opens its screens in turn and runs their detailed tours.
// Demo mode is on for exactly the time a tour runs, so the screens show the demo
// data and nothing is saved; one tour at a time.
class AppTour {
public:
    // Chapter key -> the screen keys it visits, in order.
    static const QList<QPair<QString, QStringList>>& chapters();
    static bool isChapter(const QString& chapter);
    static QStringList chapterScreens(const QString& chapter);

    static bool running();

    // True when the user went through every step; false at once while another
    // tour runs.
    static QCoro::Task<bool> runFull(std::shared_ptr<TourStage> stage);
    // True only when every screen's tour of the chapter was completed; false at once
    // for an unknown chapter or while another tour runs.
    static QCoro::Task<bool> runChapter(std::shared_ptr<TourStage> stage, QString chapter);

private:
    static QCoro::Task<bool> visit(std::shared_ptr<TourStage> stage, QString screenKey, QString tourKey);
};
