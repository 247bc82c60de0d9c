// Where the shell meets the application's services: the start-up steps, the
// main flow's hooks and the screens of the three states. Parts the application
// does not have yet stay empty here and are skipped by their callers.
#include "app/InitServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>

#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/MainNavigationScreen.h"
#include "features/account/AccountScreen.h"
#include "features/account/ActivityLogScreen.h"
#include "features/account/OtherAccountDialog.h"
#include "features/account/ProfileScreen.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/calendar/CalendarScreen.h"
#include "features/chat/TeamChatButton.h"
#include "features/chat/SuggestChangeFlow.h"
#include "features/chat/TeamChatScreen.h"
#include "features/calendar/EventEditorScreen.h"
#include "features/contacts/ContactsScreen.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/season/SeasonReportScreen.h"
#include "features/data_management/TrashScreen.h"
#include "features/players/PlayerComparisonScreen.h"
#include "features/players/PlayerDetailScreen.h"
#include "features/players/TeamStatsScreen.h"
#include "features/roster/CertificateActions.h"
#include "features/roster/RosterExportMenu.h"
#include "features/roster/RosterScreen.h"
#include "features/roster/StaffFormSheet.h"
#include "features/help/FaqScreen.h"
#include "features/scouting/ActionListScreen.h"
#include "features/scouting/ScoutingScreen.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SystemSoundOutput.h"
#include "features/settings/UpdatePrompt.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/stats/GlobalStatsScreen.h"
#include "features/stats/StatsExportFlow.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "features/teams/TeamDetailScreen.h"
#include "features/training/ExerciseCatalogForm.h"
#include "features/training/ExerciseCatalogScreen.h"
#include "features/training/TrainingChecklistScreen.h"
#include "features/training/TrainingSheetEditorScreen.h"
#include "features/training/TrainingSessionPlayerScreen.h"
#include "features/training/TrainingSheetsScreen.h"
#include "features/tutorial/GuidePractice.h"
#include "features/tutorial/GuideScreen.h"
#include "features/tutorial/TutorialScreen.h"
#include "features/video/VideoScreen.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudSync.h"
#include "logic/calendar/EventToMatch.h"
#include "logic/cloud/CloudTrash.h"
#include "logic/collab/CollabSetup.h"
#include "logic/collab/TeamChatService.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/SharedTeamPublisher.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/demo/DemoData.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OneTimeMigrations.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/RestoreJournal.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/settings/ReminderStatus.h"
#include "logic/training/TrainingSheetContent.h"
#include "logic/training/TrainingSheetPdfService.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"
#include "widgets/PageNavigator.h"

InitServices InitServices::standard()
{
    // The statistics table's export choices include the match workbook.
    StatsExportFlow::setWorkbookExport([](StatsTableScreen& screen) { screen.exportWorkbook(); });
    SoundCues::setOutput(std::make_unique<SystemSoundOutput>());
    InitServices services;
    services.loadLanguage = [](Completion done) {
        AppLocale::load();
        done(std::nullopt);
    };
    // The migrations share one read of the matches' kept summaries; a step that ends
    // in an error drops it, so the next step reads what is really stored.
    auto stored = std::make_shared<MigrationMatches>();
    auto step = [stored](auto run) {
        try {
            return run(*stored);
        } catch (...) {
            stored->release();
            throw;
        }
    };
    // DatabaseManager writes its own failure line; saves then fail and say so.
    services.openDatabase = [stored] {
        stored->release();
        DatabaseManager::serveDemoMatches();
        TrashService::installRecorders();
        DatabaseManager::init();
        // Before the migrations read either store: a restore cut off is finished or undone.
        RestoreJournal::recover();
    };
    services.teamLinkMigration = [step] {
        const TeamLinkResult result = step([](MigrationMatches& m) { return TeamLinkMigration::run(m); });
        return TeamLinkCounts{result.matches, result.events, result.sheets};
    };
    services.matchSideMigration = [step] { return step([](MigrationMatches& m) { return MatchSideMigration::run(m); }); };
    services.liveAwayScoreMigration = [step] {
        return step([](MigrationMatches& m) { return LiveAwayScoreMigration::run(m); });
    };
    services.matchUidMigration = [step, stored] {
        const int count = step([](MigrationMatches& m) { return MatchUidMigration::run(m); });
        stored->release();
        return count;
    };
    // The cloud client, when the environment names a project; without one (or with
    // settings it cannot use) the step fails, is logged, and the application runs offline.
    CollabSetup::installChat();
    services.initBackend = [](Completion done) {
        const std::optional<QString> problem = BackendClient::start(CloudSettings::fromEnvironment(), SessionFile::standardPath());
        CollabSetup::followAccount();
        done(problem);
    };
    services.purgeExpiredTrash = [] { TrashService::purgeExpired(); };
    // The trash follows the account: exits are kept for the server while signed in,
    // and the trash screen brings its list in step when it opens.
    TrashService::setSignedInCheck([] { return BackendClient::current().signedInUser().has_value(); });
    TrashScreen::setTrashSync([] { return CloudTrash::syncNowTask(); });
    // Saves of teams, events and event-linked matches, and language changes, reach the
    // reminders through the debounce.
    RescheduleRequest::setHook([] { NotificationService::rescheduleAllDebounced(); });
    // What the notification settings read and do.
    ReminderStatus::Hooks reminders;
    reminders.pendingCount = [](std::function<void(std::optional<int>)> done) { done(NotificationService::pendingCount()); };
    reminders.permission = [](std::function<void(bool)> done) { done(NotificationService::requestPermissions()); };
    reminders.sendTest = [](std::function<void(bool)> done) {
        const bool reachable = NotificationService::requestPermissions();
        if (reachable)
            NotificationService::showTest();
        done(reachable);
    };
    reminders.rescheduleAll = [](std::function<void()> done) { NotificationService::rescheduleAll(std::move(done)); };
    ReminderStatus::install(std::move(reminders));
    // Queued, so the first window is painted before the stores are read for reminders.
    services.requestNotificationPermission = [](std::function<void()> answered) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answered] {
                NotificationService::requestPermissions();
                answered();
            },
            Qt::QueuedConnection);
    };
    services.rescheduleReminders = [] { NotificationService::rescheduleAll(); };
    // The reminders are rescheduled in the newly chosen language, through the
    // reminder service's debounce once it is installed.
    services.listenToLanguageChanges = [] {
        QObject::connect(&AppLocale::instance(), &AppLocale::changed, &AppLocale::instance(),
                         [] { RescheduleRequest::raise(); });
    };
    return services;
}

namespace {

// Where a preference file set aside at start was kept, until the user has read it:
// the next start says it again when this one ended before.
const QString kSetAsideNotice = QStringLiteral("preferences_set_aside_notice_v1");

std::vector<StartupNotice> startupNotices(const AppLocalizations& t)
{
    std::vector<StartupNotice> notices;
    PreferenceStore& store = Preferences::store();
    static const PreferenceStore* told = nullptr;
    const bool firstAsk = told != &store;
    told = &store;

    if (firstAsk) {
        if (const auto path = store.setAsideAtStart())
            (void)store.setString(kSetAsideNotice, *path);
    }
    if (const auto path = store.getString(kSetAsideNotice)) {
        notices.push_back({t.appPreferencesSetAsideTitle(), t.appPreferencesSetAside(QDir::toNativeSeparators(*path)),
                           [] { (void)Preferences::store().remove(kSetAsideNotice); }});
    }

    if (firstAsk) {
        // Values of a wrong type or damaged text hide every record of their list.
        QStringList areas;
        if (TeamsService::storedListUnreadable())
            areas << t.dataTourTeamsTitle();
        if (ScheduleService::storedListUnreadable())
            areas << t.dataCalendarLabel();
        if (TrainingSheetService::storedSheetsUnreadable())
            areas << t.archDrawerSheets();
        if (TrainingSheetService::storedCatalogUnreadable())
            areas << t.trainCatalogTooltip();
        if (!areas.isEmpty())
            notices.push_back({t.appPreferencesSetAsideTitle(), t.appPreferencesUnreadableValues(areas.join(QStringLiteral(", "))), {}});
    }

    switch (RestoreJournal::takeRecovered()) {
    case RestoreJournal::Outcome::completed:
        notices.push_back({t.appRestoreInterruptedTitle(), t.appRestoreCompleted(), {}});
        break;
    case RestoreJournal::Outcome::rolledBack:
        notices.push_back({t.appRestoreInterruptedTitle(), t.appRestoreRolledBack(), {}});
        break;
    case RestoreJournal::Outcome::pending:
        // Every start tries again and says so until the restore is finished.
        notices.push_back({t.appRestoreInterruptedTitle(), t.appRestorePending(), {}});
        break;
    case RestoreJournal::Outcome::none:
        break;
    }
    return notices;
}

} // namespace

MainFlowServices MainFlowServices::standard()
{
    MainFlowServices services;
    services.refreshReadOnly = [] { ReadOnlyMode::refresh(); };
    services.startSession = [](Done done) { SessionService::start(std::move(done)); };
    services.takeOverSession = [](MainFlowServices::Answered done) {
        SessionService::takeOver([done](const std::optional<QString>& problem) { done(problem); });
    };
    services.autoSync = [](MainFlowServices::PullGate mayPull, SyncDone done) {
        CloudSyncService::autoSync(std::move(mayPull), std::move(done));
    };
    services.pushSnapshot = [](MainFlowServices::Answered done) {
        CloudSyncService::pushSnapshot([done](const CloudSyncAnswer<bool>& answer) {
            done(answer.ok() ? std::nullopt : std::optional<QString>(answer.failure->message));
        });
    };
    // Chosen over this device's changes, the cloud copy is merged in: what was only
    // here stays and goes up with the next pass.
    services.pullSnapshot = [](MainFlowServices::Answered done) {
        CloudSyncService::pullSnapshot(false, [done](const CloudSyncAnswer<BackupResult>& answer) {
            done(answer.ok() ? std::nullopt : std::optional<QString>(answer.failure->message));
        });
    };
    services.takeEmptiedCopy = [](MainFlowServices::Answered done) {
        CloudSyncService::pullSnapshot(true, [done](const CloudSyncAnswer<BackupResult>& answer) {
            done(answer.ok() ? std::nullopt : std::optional<QString>(answer.failure->message));
        });
    };
    services.takeSkippedOnPull = [] { return CloudSyncService::takeSkippedReport(); };
    services.askOtherAccount = [](QWidget* context, std::function<void(OtherAccountChoice)> done) {
        OtherAccountDialog::ask(context, true, std::move(done));
    };
    services.presenceTouch = [](bool force) { PresenceService::touch(force); };
    services.watchSession = [](QObject* context, std::function<void(bool)> changed) {
        QObject::connect(&SessionService::instance(), &SessionService::activeChanged, context, [changed](bool active) { changed(active); });
        changed(SessionService::isActive());
    };
    services.flushPendingReschedule = [] { NotificationService::flushPendingReschedule(); };
    services.sharedTeamTick = [](bool refresh) { SharedTeamSync::tick(refresh); };
    services.publishPending = [] { SharedTeamSync::publishPending(); };
    services.installChangeHook = [] { ChangeSignal::setHook([] { SharedTeamSync::markDirty(); }); };
    services.installRefreshGate = [](std::function<bool()> gate) { SharedTeamSync::setRefreshGate(std::move(gate)); };
    services.checkForUpdate = [](QWidget* context) { UpdatePrompt::maybePrompt(context); };
    services.takeStartupNotices = [](const AppLocalizations& t) { return startupNotices(t); };
    services.takeGuestRegistryDamaged = [] {
        static const PreferenceStore* told = nullptr;
        PreferenceStore& store = Preferences::store();
        if (told == &store || GuestTeamsService::registryReadable())
            return false;
        told = &store;
        return true;
    };
    services.setGuestRegistryAside = [] { return GuestTeamsService::setUnreadableAside(); };
    return services;
}

namespace {

std::shared_ptr<Match> firstDemoMatch()
{
    const std::vector<Match> demo = DemoData::matches();
    return demo.empty() ? nullptr : std::make_shared<Match>(demo.front());
}

// Keeps a hidden tab from being rebuilt on every touch: it catches up once shown.
class RebuildWhenShown : public QObject {
public:
    RebuildWhenShown(QWidget* page, std::function<void()> rebuild)
        : QObject(page), page_(page), rebuild_(std::move(rebuild))
    {
        page->installEventFilter(this);
    }

    void matchChanged()
    {
        if (page_->isVisible())
            rebuild_();
        else
            stale_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == page_ && event->type() == QEvent::Show && stale_) {
            stale_ = false;
            rebuild_();
        }
        return false;
    }

private:
    QWidget* page_;
    std::function<void()> rebuild_;
    bool stale_ = false;
};

// A player's statistics page over the screen it is opened from.
void openPlayerDetail(QWidget* context, const TeamPlayer& player, bool captain)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        return;
    PlayerDetailScreen::Routines routines;
    routines.suggest = [](QWidget* screen, const TeamPlayer& shown) { SuggestChangeFlow::showForPlayer(screen, shown); };
    navigator->push(new PlayerDetailScreen(player, captain, std::move(routines), navigator));
}

// The roster with the pages of other areas that it leads to, as far as the
// application has them.
QWidget* rosterScreen(QWidget* parent)
{
    RosterRoutines routines;
    routines.playerDetail = [](QWidget* screen, const TeamPlayer& player, bool captain) {
        openPlayerDetail(screen, player, captain);
    };
    routines.compare = [](QWidget* screen, const TeamPlayer& first, const TeamPlayer& second) {
        if (PageNavigator* navigator = PageNavigator::of(screen))
            navigator->push(new PlayerComparisonScreen(first, second, navigator));
    };
    routines.ranking = [](QWidget* screen, const TeamProfile& team) {
        if (PageNavigator* navigator = PageNavigator::of(screen))
            navigator->push(new TeamStatsScreen(team, navigator));
    };
    routines.certificate
        = [](QWidget* screen, const TeamPlayer& player, std::function<bool(const TeamPlayer&)> update) {
              CertificateActions::open(screen, player, std::move(update));
          };
    routines.staffForm = [](QWidget* screen, const std::optional<StaffMember>& member,
                             std::function<void(const StaffMember&)> answer) {
        QSet<QString> takenIds;
        if (const auto* roster = qobject_cast<RosterScreen*>(screen)) {
            for (const StaffMember& m : roster->team().staff)
                takenIds.insert(m.id);
        }
        StaffFormSheet::showSheet(screen, member, takenIds, screen, [answer](const std::optional<StaffMember>& saved) {
            if (saved)
                answer(*saved);
        });
    };
    routines.exportData = [](QWidget* screen, const TeamProfile& team) {
        RosterExportMenu::openExportSheet(screen, team);
    };
    routines.moveOrShare = [](QWidget* screen, const TeamProfile& team, RosterExportMenu::Store store) {
        RosterExportMenu::openBackupSheet(screen, team, std::move(store));
    };
    return new RosterScreen(std::move(routines), parent);
}

// The pages the training sheets open, the same in the drawer's area and in the tour.
TrainingPages trainingPages()
{
    TrainingPages pages;
    pages.catalog = []() -> QWidget* { return new ExerciseCatalogScreen(nullptr, ExerciseCatalogForm::opener()); };
    // The editor leads on to the same pages (workout, export), as they are when it opens.
    pages.editor = [](const std::optional<TrainingSheet>& existing, SheetType type,
                       const std::optional<QString>& playerId, const std::optional<QString>& playerName,
                       std::function<void()> saved) -> QWidget* {
        return new TrainingSheetEditorScreen({ existing, type, playerId, playerName }, trainingPages(), std::move(saved));
    };
    pages.player = [](const TrainingSheet& sheet, int startIndex) -> QWidget* {
        return new TrainingSessionPlayerScreen(sheet, startIndex);
    };
    // The checklist opens the player of the same set of pages, whichever sets it.
    pages.checklist = [](const TrainingSheet& sheet) -> QWidget* {
        return new TrainingChecklistScreen(sheet, trainingPages().player);
    };
    pages.exportPdf = [](QWidget* over, const TrainingSheet& sheet, const std::optional<QString>& playerName) {
        return TrainingSheetPdfService::exportAndShare(sheet, playerName, over);
    };
    // The picture speaks the language in effect, as the PDF does.
    pages.sheetPicture = [](const TrainingSheet& sheet,
                             const std::optional<QString>& playerName) -> std::shared_ptr<const ExportPicture> {
        return std::make_shared<TrainingSheetContent>(sheet, playerName, AppLocale::texts(), AppLocale::texts());
    };
    return pages;
}

// The calendar with the pages of other areas that it leads to, as far as the
// application has them. The guided tour's calendar, on demo data, opens the
// editor but adds nothing to the archive.
QWidget* calendarScreen(QWidget* parent, bool tour = false)
{
    CalendarRoutines routines;
    routines.editor = [](QWidget* screen, const std::optional<ScheduleEvent>& event, const DateTime& initialDate,
                          bool duplicate, std::function<void(std::optional<ScheduleEvent>)> answer) {
        // The calendar stores an answer that comes after it closed, so the answer is
        // owed for as long as the application runs.
        EventEditorScreen::open(screen, event, initialDate, duplicate, QCoreApplication::instance(),
            [answer](const std::optional<ScheduleEvent>& edited) { answer(edited); });
    };
    if (!tour) {
        routines.addToArchive = [](const ScheduleEvent& event, std::function<void(EventArchiveResult)> done) {
            done(EventToMatch::addEventToArchive(event));
        };
    }
    routines.suggest = [](QWidget* screen, const ScheduleEvent& event) { SuggestChangeFlow::showForEvent(screen, event); };
    return new CalendarScreen(std::move(routines), parent);
}

// The active team's chat over the window, opened from the floating button.
void openTeamChat(QWidget* from, const ActiveTeamContext& context, std::function<void()> closed)
{
    PageNavigator* navigator = PageNavigator::of(from);
    if (!navigator)
        return;
    TeamChatParams params;
    params.teamId = context.onlineTeamId;
    params.teamName = context.teamName;
    params.localTeamId = context.localTeamId;
    params.canManage = context.owner && !context.administrator;
    params.adminView = context.administrator;
    if (!context.administrator)
        params.myUserId = TeamChatService().currentUserId();
    auto* page = new TeamChatScreen(std::move(params), {}, navigator);
    QObject::connect(page, &QObject::destroyed, [closed] {
        if (closed)
            closed();
    });
    navigator->push(page);
}

// The chat of a shared team over its page, as the team page asks for it.
void openTeamPageChat(QWidget* from, const TeamChatRequest& request)
{
    PageNavigator* navigator = PageNavigator::of(from);
    if (!navigator)
        return;
    TeamChatParams params;
    params.teamId = request.teamId;
    params.teamName = request.teamName;
    params.localTeamId = request.localTeamId.value_or(QString());
    params.canManage = request.canManage;
    params.myUserId = request.myUserId;
    params.adminView = request.adminView;
    navigator->push(new TeamChatScreen(std::move(params), {}, navigator));
}

// The account page with its profile card, profile page and, for an administrator, the
// activity log.
QWidget* accountScreen(QWidget* parent)
{
    AccountScreen::Routines routines;
    routines.loadProfile = [](QObject* context, std::function<void(AccountScreen::Routines::ProfileLoad)> done) {
        QPointer<QObject> alive(context);
        ProfileService::getMyProfile([alive, done](ProfileResult<std::optional<Profile>> read) {
            if (!alive)
                return;
            AccountScreen::Routines::ProfileLoad load;
            // A profile that could not be read is unknown, not missing: the page must not
            // ask a coach to choose a role because the cloud did not answer.
            if (!read.ok()) {
                done(load);
                return;
            }
            load.read = true;
            if (read.value()) {
                const Profile& profile = *read.value();
                load.card = AccountScreen::Routines::ProfileCard { profile.hasRole(), profile.displayName(),
                    profile.roleLabel(), profile.avatarUrl.value_or(QString()) };
            }
            ProfileService::isAdmin([alive, done, load](bool admin) mutable {
                load.admin = admin;
                if (alive)
                    done(load);
            });
        }, true);
    };
    routines.profile = [](QWidget* navigator, std::function<void()> saved) -> QWidget* {
        auto* page = new ProfileScreen();
        page->setClosedRoutine(navigator, [saved](const std::optional<bool>& stored) {
            if (stored.value_or(false) && saved)
                saved();
        });
        return page;
    };
    routines.activityLog = [](QWidget* parent) -> QWidget* { return new ActivityLogScreen(parent); };
    routines.deleteAvatar = [](std::function<void()> done) { ProfileService::deleteAvatarFile(std::move(done)); };
    return new AccountScreen(std::move(routines), parent);
}

// The data hub, whose banner opens the season report.
QWidget* dataHub(QWidget* parent)
{
    DataManagementScreen::Options options;
    options.seasonReport = [](QWidget* parent) -> QWidget* { return new SeasonReportScreen(parent); };
    // A shared team's page: right after sharing (as owner) and from the tile of every
    // team that is online, in the role the account has there.
    options.teamDetail = [](const MyTeam& team, QWidget* parent) -> QWidget* { return new TeamDetailScreen(team, parent); };
    return new DataManagementScreen(std::move(options), parent);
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
    screens.insert(QStringLiteral("data"), [](QWidget* parent) -> QWidget* { return dataHub(parent); });
    screens.insert(QStringLiteral("team"), [](QWidget* parent) -> QWidget* { return rosterScreen(parent); });
    screens.insert(QStringLiteral("teamStats"), [](QWidget* parent) -> QWidget* {
        return new TeamStatsScreen(DemoData::team(), parent);
    });
    // The tour's player is the demo team's captain, shown as any player is.
    screens.insert(QStringLiteral("playerStats"), [](QWidget* parent) -> QWidget* {
        return new PlayerDetailScreen(DemoData::spotlightPlayer(), false, {}, parent);
    });
    screens.insert(QStringLiteral("table"), [](QWidget* parent) -> QWidget* {
        const std::shared_ptr<Match> match = firstDemoMatch();
        if (!match)
            return nullptr;
        StatsTableOptions options;
        options.backArrow = true; // shown as a page of its own
        auto* table = new StatsTableScreen(match, std::move(options), parent);
        AnalysisPanelHost::install(table, match);
        return table;
    });
    screens.insert(QStringLiteral("sheets"), [](QWidget* parent) -> QWidget* {
        return new TrainingSheetsScreen(parent, trainingPages());
    });
    screens.insert(QStringLiteral("calendar"), [](QWidget* parent) -> QWidget* { return calendarScreen(parent, true); });
    return screens;
}

} // namespace

MainFlowScreens MainFlowScreens::standard()
{
    MainFlowScreens screens;
    // Every shared team's page, whoever opens it, leads to the team's chat.
    TeamDetailScreen::Routines teamPages;
    teamPages.openChat = openTeamPageChat;
    TeamDetailScreen::setStandardRoutines(std::move(teamPages));
    screens.archive = [](const ArchiveRoutines& routines, QWidget* parent) {
        MatchArchiveScreen::Routines archive;
        archive.open = routines.open;
        archive.edit = routines.edit;
        archive.newMatch = routines.newMatch;
        archive.openArea = routines.openArea;
        archive.hasArea = routines.hasArea;
        archive.suggest = [](std::shared_ptr<Match> match, QWidget* context) {
            if (match)
                SuggestChangeFlow::showForMatch(context, *match);
        };
        // The archive's video page stores link changes through an owner of its own.
        archive.videoPage = [](std::shared_ptr<Match> match) -> QWidget* {
            return new VideoScreen(std::make_shared<OpenMatch>(std::move(match)), std::nullopt);
        };
        archive.globalStats = [](std::vector<Match> matches, std::optional<int> captainNumber) -> QWidget* {
            return new GlobalStatsScreen(std::move(matches), captainNumber);
        };
        return new MatchArchiveScreen(std::move(archive), parent);
    };
    screens.setup = [](const SetupRoutines& routines, QWidget* parent) -> QWidget* {
        MatchSetupScreen* screen = MatchSetupScreen::create(routines.match, routines.onSaved, routines.onBack, parent);
        if (screen && routines.owner)
            screen->setOwner(routines.owner);
        return screen;
    };
    screens.live = [](const LiveRoutines& routines, QWidget* parent) {
        return new MainNavigationScreen(routines, LivePages::standard(), parent);
    };
    screens.areas.insert(QStringLiteral("data"), [](QWidget* parent) -> QWidget* { return dataHub(parent); });
    // Reached from the settings, which open it by this key.
    screens.areas.insert(QStringLiteral("trash"), [](QWidget* parent) -> QWidget* { return new TrashScreen(parent); });
    screens.areas.insert(QStringLiteral("roster"), [](QWidget* parent) -> QWidget* { return rosterScreen(parent); });
    screens.areas.insert(QStringLiteral("training"), [](QWidget* parent) -> QWidget* {
        return new TrainingSheetsScreen(parent, trainingPages());
    });
    screens.floatingButton = [](QWidget* parent) -> QWidget* { return new TeamChatButton(openTeamChat, parent); };
    screens.areas.insert(QStringLiteral("calendar"), [](QWidget* parent) -> QWidget* { return calendarScreen(parent); });
    screens.areas.insert(QStringLiteral("contacts"), [](QWidget* parent) -> QWidget* { return new ContactsScreen(parent); });
    screens.areas.insert(QStringLiteral("help"), [](QWidget* parent) -> QWidget* { return new FaqScreen(parent); });
    screens.areas.insert(QStringLiteral("account"), [](QWidget* parent) -> QWidget* { return accountScreen(parent); });
    screens.tourScreens = guidedTourScreens();
    screens.areas.insert(QStringLiteral("settings"), [](QWidget* parent) -> QWidget* {
        SettingsScreen::Routines routines;
        routines.trash = [](QWidget* parent) -> QWidget* { return new TrashScreen(parent); };
        routines.tutorial = [](QWidget* parent) -> QWidget* {
            TutorialScreen::Routines tutorial;
            tutorial.faq = [](QWidget* parent) -> QWidget* { return new FaqScreen(parent); };
            return new TutorialScreen(std::move(tutorial), parent);
        };
        return new SettingsScreen(std::move(routines), parent);
    });
    // After a chapter of the guided tour that ran to its end.
    screens.practicePage = [](const QString& chapter, QWidget* parent) -> QWidget* {
        return GuidePractice::has(chapter) ? GuidePractice::screen(parent, chapter) : nullptr;
    };
    screens.offerWelcome = true;
    return screens;
}

LivePages LivePages::standard()
{
    LivePages pages;
    pages.scouting = [](MainNavigationScreen& page) -> QWidget* {
        if (!page.match())
            return nullptr;
        auto* screen = new ScoutingScreen(*page.owner(), &page);
        screen->setEditHandler([&page] { page.requestEdit(); });
        screen->setActionListOpener([&page] { page.openActionList(); });
        QObject::connect(&page, &MainNavigationScreen::leaving, screen, &ScoutingScreen::closeSetOnLeave);
        return screen;
    };
    pages.stats = [](MainNavigationScreen& page) -> QWidget* {
        auto* stats = new StatsTableScreen(page.match());
        auto* panel = AnalysisPanelHost::install(stats, page.match());
        QObject::connect(panel, &AnalysisPanelHost::objectivesChanged, &page, &MainNavigationScreen::notifyMatchChanged);
        auto* rebuild = new RebuildWhenShown(stats, [stats] { stats->rebuild(); });
        QObject::connect(&page, &MainNavigationScreen::matchChanged, rebuild, &RebuildWhenShown::matchChanged);
        QObject::connect(stats, &StatsTableScreen::matchEdited, &page, &MainNavigationScreen::notifyMatchChanged);
        return stats;
    };
    pages.actionList = [](MainNavigationScreen& page) -> QWidget* {
        // Built under the page, so it speaks the language of the page's window.
        auto* list = new ActionListScreen(page.owner(), &page);
        list->setVideoOpener([](std::shared_ptr<OpenMatch> owner, int seconds) -> QWidget* {
            return new VideoScreen(std::move(owner), seconds);
        });
        return list;
    };
    return pages;
}
