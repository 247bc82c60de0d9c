// The orange mark of a pending change proposal on the calendar's event card, the
// roster's player card and the player page: each shows it for its own entity only.
#include "app/MainFlowScreens.h"
#include "features/calendar/EventCard.h"
#include "features/players/PlayerDetailScreen.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/PendingProposalMark.h"
#include "widgets/TopBar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The roster test and the player page both build their players here, so the same id stands for the
// same person in each place.
TeamPlayer player(const QString& id, const QString& first, int number)
{
    TeamPlayer p;
    p.id = id;
    p.firstName = first;
    p.lastName = QStringLiteral("Bianchi");
    p.number = number;
    p.roles = { QStringLiteral("Banda") };
    return p;
}

class PendingProposalMarkTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        const TeamProfile team = TeamProfile::make(QStringLiteral("Falcons"),
            { player(QStringLiteral("p-1"), QStringLiteral("Anna"), 4), player(QStringLiteral("p-2"), QStringLiteral("Bea"), 9) },
            QStringLiteral("team-1"));
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        // The roster shows the active team, so the team is activated after it is saved.
        ASSERT_EQ(TeamsService::setActive(QStringLiteral("team-1")), WriteResult::saved);
    }
    void TearDown() override
    {
        // The set of marked ids is shared by the process and would otherwise carry over into the
        // next test.
        ProposalMarkers::clear();
        DatabaseManager::close();
        VkTest::TearDown();
    }
};

TEST_F(PendingProposalMarkTest, EachCardMarksItsOwnEntityAndFollowsTheSet)
{
    // The empty id is put in on purpose: an event that has no id yet must not appear marked
    // because of it.
    ProposalMarkers::replace({ QStringLiteral("ev-1"), QStringLiteral("p-1"), QString() });

    QWidget host;
    AppLocale::setContextLanguage(&host, QStringLiteral("de"));
    host.resize(1024, 700);
    auto* column = new QVBoxLayout(&host);
    const struct {
        QString id;
        bool marked;
    } events[] = { { QStringLiteral("ev-1"), true }, { QStringLiteral("ev-2"), false }, { QString(), false } };
    QList<EventCard*> cards;
    for (const auto& e : events) {
        ScheduleEvent event;
        event.id = e.id;
        event.teamId = QStringLiteral("team-1");
        event.type = EventType::training;
        event.date = DateTime::fromParts(2025, 10, 3);
        event.startTime = QStringLiteral("18:00");
        cards << new EventCard(event, true, &host);
        column->addWidget(cards.last());
    }
    // The roster is built through the app's standard screen table, as the main flow would get it,
    // and host becomes its parent.
    QWidget* roster = MainFlowScreens::standard().areas.value(QStringLiteral("roster"))(&host);
    ASSERT_TRUE(roster);
    column->addWidget(roster, 1);
    host.show();
    uitest::processEvents();

    for (qsizetype i = 0; i < cards.size(); ++i) {
        // The mark widget exists on every card and is only shown or hidden, so a missing one is an
        // error even on an unmarked card.
        auto* mark = cards[i]->findChild<PendingProposalMark*>();
        ASSERT_TRUE(mark) << i;
        EXPECT_EQ(mark->isVisible(), events[i].marked) << i;
    }
    // Right after the label, not pushed to the far edge.
    auto* label = cards[0]->findChild<QLabel*>(QStringLiteral("event-card-label"));
    auto* eventMark = cards[0]->findChild<PendingProposalMark*>();
    // QRect::right() is the last pixel inside the rectangle, so + 1 gives the first free one and +
    // 6 is the gap. A label at x = 10 with a width of 100 has right() = 109, which puts the mark
    // at 116.
    EXPECT_EQ(eventMark->geometry().left(), label->geometry().right() + 1 + 6);
    EXPECT_EQ(eventMark->toolTip(), AppLocale::textsOf(eventMark).proposalPendingMark());

    // Finds the card by its playerId property and gives the mark inside it, or null if no card has
    // that id.
    const auto rosterMark = [roster](const QString& id) -> PendingProposalMark* {
        for (QWidget* card : roster->findChildren<QWidget*>(QStringLiteral("rosterPlayerCard"))) {
            if (card->property("playerId").toString() == id)
                return card->findChild<PendingProposalMark*>();
        }
        return nullptr;
    };
    ASSERT_TRUE(rosterMark(QStringLiteral("p-1")));
    ASSERT_TRUE(rosterMark(QStringLiteral("p-2")));
    EXPECT_TRUE(rosterMark(QStringLiteral("p-1"))->isVisible());
    EXPECT_FALSE(rosterMark(QStringLiteral("p-2"))->isVisible());
    uitest::shoot(&host, QStringLiteral("pending-marks-de"));

    // The player page puts it right after the centred name in its bar.
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("de"));
    auto* column2 = new QVBoxLayout(&window);
    column2->setContentsMargins(0, 0, 0, 0);
    auto* page = new PlayerDetailScreen(player(QStringLiteral("p-1"), QStringLiteral("Anna"), 4), false, {}, &window);
    column2->addWidget(page);
    window.resize(1024, 700);
    window.show();
    uitest::processEvents();
    QLabel* title = page->topBar()->titleLabel();
    QWidget* pageMark = page->pendingMark();
    ASSERT_TRUE(pageMark->isVisible());
    // The name is centred, so its right end is at half of the title's width plus half of the
    // text's. With a title of 400 and a text of 100 pixels that is (400 + 100) / 2 = 250.
    const int textRight = (title->width() + title->fontMetrics().horizontalAdvance(title->text())) / 2;
    EXPECT_EQ(pageMark->x(), textRight);
    // The mark must fit inside the title's own area, or a long bar text would cut it off.
    EXPECT_TRUE(title->rect().contains(pageMark->geometry()));
    EXPECT_EQ(pageMark->toolTip(), QString::fromUtf8("Änderung ausstehend"));
    uitest::shoot(&window, QStringLiteral("player-pending-mark-de"));

    // A new set (after a decision, a sign-out) takes every mark away at once.
    ProposalMarkers::clear();
    EXPECT_FALSE(eventMark->isVisible());
    EXPECT_FALSE(rosterMark(QStringLiteral("p-1"))->isVisible());
    EXPECT_FALSE(pageMark->isVisible());
}

} // namespace
