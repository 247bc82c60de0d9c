// Where the shell meets the application's services: the start-up steps, the
// main flow's hooks and the screens of the three states. Parts the application
// does not have yet stay empty here and are skipped by their callers.
#include "app/InitServices.h"

#include <QPointer>

#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/MainNavigationScreen.h"
#include "app/MatchListScreen.h"
#include "features/scouting/ActionListScreen.h"
#include "features/scouting/ScoutingScreen.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "l10n/AppLocale.h"
#include "logic/demo/DemoData.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OneTimeMigrations.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/TrashService.h"

InitServices InitServices::standard()
{
    InitServices services;
    services.loadLanguage = [](Completion done) {
        AppLocale::load();
        done(std::nullopt);
    };
    // DatabaseManager writes its own failure line; saves then fail and say so.
    services.openDatabase = [] {
        DemoData::installMatchProvider();
        TrashService::installRecorders();
        DatabaseManager::init();
    };
    services.teamLinkMigration = [] {
        const TeamLinkResult result = TeamLinkMigration::run();
        return TeamLinkCounts{result.matches, result.events, result.sheets};
    };
    services.matchSideMigration = [] { return MatchSideMigration::run(); };
    services.liveAwayScoreMigration = [] { return LiveAwayScoreMigration::run(); };
    services.matchUidMigration = [] { return MatchUidMigration::run(); };
    services.purgeExpiredTrash = [] { TrashService::purgeExpired(); };
    // The reminders are rescheduled in the newly chosen language, through the
    // reminder service's debounce once it is installed.
    services.listenToLanguageChanges = [] {
        QObject::connect(&AppLocale::instance(), &AppLocale::changed, &AppLocale::instance(),
                         [] { RescheduleRequest::raise(); });
    };
    return services;
}

MainFlowServices MainFlowServices::standard()
{
    MainFlowServices services;
    services.refreshReadOnly = [] { ReadOnlyMode::refresh(); };
    return services;
}

namespace {

std::shared_ptr<Match> firstDemoMatch()
{
    const std::vector<Match> demo = DemoData::matches();
    return demo.empty() ? nullptr : std::make_shared<Match>(demo.front());
}

// The screens the guided tours open over the archive, each on the demo data with
// routines that change nothing.
QHash<QString, std::function<QWidget*(QWidget*)>> guidedTourScreens()
{
    QHash<QString, std::function<QWidget*(QWidget*)>> screens;
    screens.insert(QStringLiteral("setup"), [](QWidget* parent) -> QWidget* {
        return MatchSetupScreen::create(nullptr, {}, {}, parent);
    });
    screens.insert(QStringLiteral("scouting"), [](QWidget* parent) -> QWidget* {
        LiveRoutines routines;
        routines.match = firstDemoMatch();
        if (!routines.match)
            return nullptr;
        routines.onEdit = [] {};
        routines.onExit = [] {};
        return new MainNavigationScreen(routines, LivePages::standard(), parent);
    });
    screens.insert(QStringLiteral("table"), [](QWidget* parent) -> QWidget* {
        const std::shared_ptr<Match> match = firstDemoMatch();
        if (!match)
            return nullptr;
        auto* table = new StatsTableScreen(match, {}, parent);
        AnalysisPanelHost::install(table, match);
        return table;
    });
    return screens;
}

} // namespace

MainFlowScreens MainFlowScreens::standard()
{
    MainFlowScreens screens;
    screens.archive = [](const ArchiveRoutines& routines, QWidget* parent) {
        return new MatchListScreen(routines, parent);
    };
    screens.setup = [](const SetupRoutines& routines, QWidget* parent) -> QWidget* {
        return MatchSetupScreen::create(routines.match, routines.onSaved, routines.onBack, parent);
    };
    screens.live = [](const LiveRoutines& routines, QWidget* parent) {
        return new MainNavigationScreen(routines, LivePages::standard(), parent);
    };
    screens.tourScreens = guidedTourScreens();
    screens.offerWelcome = true;
    return screens;
}

LivePages LivePages::standard()
{
    LivePages pages;
    pages.scouting = [](MainNavigationScreen& page) -> QWidget* {
        if (!page.match())
            return nullptr;
        auto* screen = new ScoutingScreen(*page.match(), &page);
        screen->setActionHandler([&page](const ActionPtr& action) { page.recordAction(*action); });
        screen->setEditHandler([&page] { page.requestEdit(); });
        screen->setActionListOpener([&page] { page.openActionList(); });
        QObject::connect(screen, &ScoutingScreen::matchChanged, &page, &MainNavigationScreen::notifyMatchChanged);
        QObject::connect(&page, &MainNavigationScreen::matchChanged, screen, &ScoutingScreen::refresh);
        QObject::connect(&page, &MainNavigationScreen::leaving, screen, &ScoutingScreen::closeSetOnLeave);
        return screen;
    };
    pages.stats = [](MainNavigationScreen& page) -> QWidget* {
        auto* stats = new StatsTableScreen(page.match());
        auto* panel = AnalysisPanelHost::install(stats, page.match());
        QObject::connect(panel, &AnalysisPanelHost::objectivesChanged, &page, &MainNavigationScreen::notifyMatchChanged);
        QObject::connect(&page, &MainNavigationScreen::matchChanged, stats, &StatsTableScreen::rebuild);
        QObject::connect(stats, &StatsTableScreen::matchEdited, &page, &MainNavigationScreen::notifyMatchChanged);
        return stats;
    };
    pages.actionList = [](MainNavigationScreen& page) -> QWidget* {
        QPointer<MainNavigationScreen> alive(&page);
        return new ActionListScreen(page.match(), [alive] {
            if (alive)
                alive->notifyMatchChanged();
        });
    };
    return pages;
}
