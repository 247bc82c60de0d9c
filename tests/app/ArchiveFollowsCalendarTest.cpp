// The archive and the calendar as the application wires them: a match event added to
// the archive from the calendar is listed when the user comes back to the archive.
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/calendar/CalendarScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QLabel>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Runs the whole application once per language against one database and checks that a match sent
// from the calendar to the archive shows up there on return. Each round saves a match event,
// starts a fresh app, walks from the archive through the drawer to the calendar, runs the archive
// action and pops back. The fixture opens the database and creates a team before the test body,
// because the event takes the active team's id. Matches pile up over the rounds, so the expected
// count carries over from one to the next.
class ArchiveFollowsCalendarTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
    }

    void TearDown() override
    {
        // The app goes first, and pending events are run, while the database is still open. After
        // a failed assertion the test body returns early, so the app may still exist here;
        // otherwise it is already null and the reset does nothing.
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    std::unique_ptr<VolleyKelmApp> app_;
};

QStringList cardTitles(QWidget* archive)
{
    QStringList titles;
    for (QLabel* label : archive->findChildren<QLabel*>(QStringLiteral("match-row-title")))
        titles << label->text();
    return titles;
}

TEST_F(ArchiveFollowsCalendarTest, AMatchAddedFromTheCalendarIsListedOnReturn)
{
    const struct {
        const char* language;
        const char* opponent;
    } cases[] = { { "en", "Lupi" }, { "de", "Falchi" }, { "ja", "Aquile" } };
    // Matches the archive should hold: 0, 1 and 2 at the start of the three rounds, 3 at the end.
    int added = 0;
    for (const auto& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(c.language);
        ScheduleEvent event;
        // The language makes the id distinct, for example event-de, so a later round adds an event
        // instead of updating an earlier one.
        event.id = QStringLiteral("event-") + language;
        event.type = EventType::match;
        event.date = DateTime::fromParts(2026, 12, 20);
        event.startTime = QStringLiteral("18:30");
        event.opponent = QString::fromLatin1(c.opponent);
        event.isHome = true;
        event.teamId = TeamsService::activeId();
        ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);

        // Selected before the app is built, so its screens are created in this language.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->matchCount(), added);

        // Menu → Calendar, as the user goes there.
        archive->openDrawer();
        auto* drawer = archive->findChild<ArchiveDrawer*>();
        ASSERT_TRUE(drawer && drawer->entry(QStringLiteral("calendar")));
        drawer->entry(QStringLiteral("calendar"))->click();
        CalendarScreen* calendar = nullptr;
        // The condition also stores the screen it finds, so calendar is not null once this
        // assertion passes.
        ASSERT_TRUE(uitest::waitUntil([&] { return (calendar = app_->findChild<CalendarScreen*>()) != nullptr; }, 5s));
        ASSERT_TRUE(calendar->menuKeys(event).contains(QStringLiteral("archive")));
        calendar->runMenuAction(QStringLiteral("archive"), event);
        ++added;
        const AppLocalizations& t = AppLocale::textsOf(calendar);
        ASSERT_TRUE(app_->notices()->current());
        const auto* card = app_->notices()->current()->findChild<FeedbackCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->message(), t.calToArchiveDone());

        // Back to the archive: the planned match is there without a restart.
        PageNavigator::of(calendar)->pop();
        // The archive screen found before the detour is asked again, so it must pick up the new
        // match itself.
        ASSERT_TRUE(uitest::waitUntil([&] { return archive->matchCount() == added; }, 5s));
        ASSERT_TRUE(uitest::waitUntil([&] {
            return cardTitles(archive).join(u'|').contains(event.opponent.value());
        }, 5s)) << cardTitles(archive).join(QStringLiteral(" | ")).toStdString();
        // The same object must be in front again; a newly built archive screen would fail here.
        EXPECT_EQ(qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()), archive);
        uitest::shoot(app_.get(), QStringLiteral("archive-after-calendar-") + language);
        // Only the app is dropped between rounds; the database stays open and keeps the matches
        // for the next count.
        app_.reset();
        uitest::processEvents();
    }
}

} // namespace
