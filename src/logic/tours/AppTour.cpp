/*
 * Runs the guided tours as coroutines. A tour starts if no other one is running, then holds its
 * running flag and demo session in the coroutine frame until it ends. Screens go through visit one
 * after the other, and a step that returns false ends the whole tour with false.
 */
#include "logic/tours/AppTour.h"

#include "logic/persistence/DemoMode.h"
#include "logic/tours/ScreenTours.h"

namespace {

// Shared by the full tour and the chapters, so either kind blocks the other. It is a plain bool
// without locking, which expects tours to be started from one thread.
bool tourRunning = false;

// Switches `running` off when the tour's frame ends, also when a step throws.
class RunningFlag {
public:
    RunningFlag() { tourRunning = true; }
    ~RunningFlag() { tourRunning = false; }
    // A copy would switch the flag off when destroyed, while the tour is still running.
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

} // namespace

const QList<QPair<QString, QStringList>>& AppTour::chapters()
{
    static const QList<QPair<QString, QStringList>> map = {
        { QStringLiteral("squadra"), { QStringLiteral("team") } },
        { QStringLiteral("partita"), { QStringLiteral("setup"), QStringLiteral("scouting"), QStringLiteral("table") } },
        { QStringLiteral("calendario"), { QStringLiteral("calendar") } },
        { QStringLiteral("allenamenti"), { QStringLiteral("sheets") } },
        { QStringLiteral("statistiche"), { QStringLiteral("teamStats"), QStringLiteral("playerStats") } },
        { QStringLiteral("dati"), { QStringLiteral("data") } },
    };
    return map;
}

bool AppTour::isChapter(const QString& chapter)
{
    for (const auto& [key, screens] : chapters()) {
        if (key == chapter)
            return true;
    }
    return false;
}

QStringList AppTour::chapterScreens(const QString& chapter)
{
    for (const auto& [key, screens] : chapters()) {
        if (key == chapter)
            return screens;
    }
    return {};
}

bool AppTour::running()
{
    return tourRunning;
}

QCoro::Task<bool> AppTour::visit(std::shared_ptr<TourStage> stage, QString screenKey, QString tourKey)
{
    // A screen the stage opens as a page is left to the stage; for the others the tour runs
    // directly, with nothing opened first.
    if (stage->opensPage(screenKey))
        co_return co_await stage->visit(screenKey, tourKey);
    co_return co_await ScreenTours::run(tourKey);
}

QCoro::Task<bool> AppTour::runFull(std::shared_ptr<TourStage> stage)
{
    if (tourRunning)
        co_return false;
    // Nothing suspends between the check above and this line, so two starts cannot both pass.
    // Declared before the demo session, the flag is destroyed after it: no new tour can start
    // until the session has ended.
    RunningFlag flag;
    DemoMode::Session demo;

    // The screen can go away during a co_await, so mounted is asked again after the step and
    // before the next one.
    if (!co_await stage->welcome() || !stage->mounted())
        co_return false;
    if (!co_await ScreenTours::run(QStringLiteral("archive:essential")) || !stage->mounted())
        co_return false;
    const QPair<QString, QString> visits[] = {
        { QStringLiteral("scouting"), QStringLiteral("scouting:essential") },
        { QStringLiteral("team"), QStringLiteral("team:essential") },
        { QStringLiteral("table"), QStringLiteral("table:essential") },
    };
    for (const auto& [screen, tourKey] : visits) {
        if (!co_await visit(stage, screen, tourKey) || !stage->mounted())
            co_return false;
    }
    // Asked first because run returns true for a missing key, which would end the tour without the
    // goodbye.
    if (ScreenTours::has(QStringLiteral("howto")))
        co_return co_await ScreenTours::run(QStringLiteral("howto"));
    co_return co_await stage->goodbye();
}

QCoro::Task<bool> AppTour::runChapter(std::shared_ptr<TourStage> stage, QString chapter)
{
    if (!isChapter(chapter) || tourRunning)
        co_return false;
    RunningFlag flag;
    DemoMode::Session demo;

    for (const QString& screen : chapterScreens(chapter)) {
        if (!stage->mounted())
            co_return false;
        // The chapter "partita" runs "setup:detail", "scouting:detail" and "table:detail", in that
        // order.
        if (!co_await visit(stage, screen, screen + QStringLiteral(":detail")))
            co_return false;
    }
    co_return true;
}
