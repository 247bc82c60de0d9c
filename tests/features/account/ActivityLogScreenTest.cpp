// The activity log page over the real local cloud: reached from the account page of
// the application's own wiring by an administrator only; its kind, period and search
// filters, cards and CSV copy; and how it looks in German and Japanese.
#include "features/account/ActivityLogScreen.h"

#include "app/MainFlowScreens.h"
#include "core/Clock.h"
#include "features/account/AccountScreen.h"
#include "features/account/AccountSignedInView.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudPeople.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace cloudtest;
using namespace std::chrono_literals;

namespace {

// The window comes first: openLog(), reloaded() and notice() work on what window() has built, so a
// test seeds its rows, signs a person in, calls window() and then opens a page. cloud_ and people_
// come from the base suite, and cloud_ is null when the local cloud did not start.
class ActivityLogScreenTest : public PeopleSuite<VkTest> {
protected:
    void TearDown() override
    {
        // The window goes first, while the client its pages talk to is still installed, and the
        // event loop then runs what the destruction queued. The cloud people, the global client
        // and the base follow in that order.
        navigator_.reset();
        uitest::processEvents();
        people_.reset();
        BackendClient::install(nullptr);
        VkTest::TearDown();
    }
    // Replaces the previous window, so page pointers taken from an earlier call are dead
    // afterwards. The language is set before a page is pushed, because pages take their texts
    // while they are built.
    PageNavigator& window(const QString& language = QStringLiteral("en"), QSize size = {1024, 700})
    {
        navigator_ = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator_.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(navigator_.get());
        navigator_->setRoot(new QWidget);
        navigator_->resize(size);
        navigator_->show();
        return *navigator_;
    }
    ActivityLogScreen* openLog()
    {
        PageNavigator& nav = *navigator_;
        auto* page = new ActivityLogScreen(&nav);
        nav.push(page);
        // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and don't
        // compile in a function that returns one. After a timeout the caller still gets the page,
        // with the failure recorded.
        EXPECT_TRUE(uitest::waitUntil([page] { return !page->loading(); }, 20s));
        uitest::processEvents();
        return page;
    }
    // A log row at a time relative to the test clock's now.
    void logRow(qint64 secondsAgo, const char* action, const char* email, const char* team = nullptr)
    {
        // The time comes from the test clock and not from the database's now(), so a row's age
        // agrees with the periods the page computes from that same clock.
        const QString at = Clock::nowUtc().addSecs(-secondsAgo).toIso();
        // nullif turns an empty string into SQL NULL: an empty email gives a row without an actor,
        // a missing team a row without a team. The details are the same in each row and come back
        // as "team_id: t1" in the card and the CSV.
        cloud_->sql("insert into public.activity_log (at, action, actor_email, team_name, details) values "
                    "($1::timestamptz, $2, nullif($3, ''), nullif($4, ''), '{\"team_id\": \"t1\"}')",
                    {at.toUtf8(), action, email, team ? team : ""});
    }
    bool reloaded(ActivityLogScreen* page, const std::function<void()>& action)
    {
        // Listening starts before the action, so a load that ends while the action is still
        // running counts too. The link is cut before returning because the lambda holds a
        // reference to this local flag. The result is false when nothing was loaded within 20
        // seconds.
        bool heard = false;
        const auto link = QObject::connect(page, &ActivityLogScreen::loaded, [&heard] { heard = true; });
        action();
        const bool ok = uitest::waitUntil([&heard] { return heard; }, 20s);
        QObject::disconnect(link);
        uitest::processEvents();
        return ok;
    }
    // Text of the notice on display: the message of a feedback card if the notice contains one,
    // otherwise the notice's own text, and empty when there is no host or no notice.
    QString notice() const
    {
        NoticeHost* host = NoticeHost::of(navigator_.get());
        if (!host || !host->current())
            return {};
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    std::unique_ptr<PageNavigator> navigator_;
};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// ahead of the first use of people() or cloud_. Inside a helper it would leave just the helper and
// the test would run on.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

} // namespace

// No fixture is needed: these are static functions that get today's date as an argument, so
// neither the cloud nor the clock plays a part.
TEST(ActivityLogBoundsTest, PeriodsCountFromMidnightAndARangeIncludesItsLastDay)
{
    const QDate today(2026, 3, 10);
    using Range = ActivityLogScreen::DayRange;
    struct Case {
        std::optional<int> period;
        std::optional<Range> range;
        std::optional<DateTime> from, to;
    };
    // Period 0 starts at today's midnight and 7 goes back to 3 March, both with an open end; no
    // period and no range means no bounds at all. In the last case the range wins over the period
    // of 30, and its end is the midnight after the last day: 3 to 5 March gives 3 March 00:00 to 6
    // March 00:00, so all of the 5th is inside.
    const Case cases[] = {
        {0, std::nullopt, DateTime::fromParts(2026, 3, 10), std::nullopt},
        {7, std::nullopt, DateTime::fromParts(2026, 3, 3), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {30, Range{QDate(2026, 3, 3), QDate(2026, 3, 5)}, DateTime::fromParts(2026, 3, 3), DateTime::fromParts(2026, 3, 6)},
    };
    for (const Case& c : cases) {
        const auto [from, to] = ActivityLogScreen::bounds(today, c.period, c.range);
        // Presence is compared first and the value after it, and that just when both sides have
        // one, so a mismatch is reported without reading an empty optional.
        EXPECT_EQ(from.has_value(), c.from.has_value());
        if (from && c.from)
            EXPECT_EQ(from->toMicrosSinceEpoch(), c.from->toMicrosSinceEpoch()) << from->toIso().toStdString();
        EXPECT_EQ(to.has_value(), c.to.has_value());
        if (to && c.to)
            EXPECT_EQ(to->toMicrosSinceEpoch(), c.to->toMicrosSinceEpoch());
    }
    EXPECT_EQ(ActivityLogScreen::rangeLabel(Range{QDate(2026, 3, 3), QDate(2026, 3, 5)}), QStringLiteral("03/03 – 05/03"));
    // A time on the given day shows the hour alone; a time on another day gets day and month in
    // front, so 9 March 21:30 seen on the 10th reads "09/03 21:30".
    EXPECT_EQ(ActivityLogScreen::cardTime(DateTime::fromParts(2026, 3, 10, 9, 5), today), QStringLiteral("09:05"));
    EXPECT_EQ(ActivityLogScreen::cardTime(DateTime::fromParts(2026, 3, 9, 21, 30), today), QStringLiteral("09/03 21:30"));
}

TEST_F(ActivityLogScreenTest, TheAccountPageOfTheApplicationOpensTheLogForAnAdministratorOnly)
{
    NEED_CLOUD();
    const Person admin = people().signUp(QStringLiteral("Ada"));
    const Person other = people().signUp(QStringLiteral("Nico"));
    people().makeAdmin(admin);
    // Emptied after the sign-ups, so that the count of one further down depends on the single row
    // logged next and not on what the table held by then.
    cloud_->sql("delete from public.activity_log");
    logRow(60, "accesso", "nico@example.org");

    const MainFlowScreens screens = MainFlowScreens::standard();
    ASSERT_TRUE(screens.areas.contains(QStringLiteral("account")));
    // The same path is walked twice, first as the ordinary person and then as the administrator,
    // each time in a new window so that no state of the first page carries over.
    for (const auto& [person, isAdmin] : {std::pair{other, false}, std::pair{admin, true}}) {
        people().actAs(person);
        PageNavigator& nav = window();
        QWidget* page = screens.areas.value(QStringLiteral("account"))(&nav);
        nav.push(page);
        auto* account = qobject_cast<AccountScreen*>(page);
        ASSERT_NE(account, nullptr);
        ASSERT_TRUE(uitest::waitUntil([account] { return account->showsSignedIn(); }, 20s));
        // The profile (and with it the administrator answer) has arrived once the name shows.
        const QString first = person.email.section(u'.', 0, 0);
        ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(account, first.at(0).toUpper() + first.mid(1)); }, 20s))
            << first.toStdString();
        uitest::processEvents();
        QPushButton* entry = account->signedInView()->activityLogButton();
        // The button exists for everyone and is merely hidden. The check has to follow the wait
        // for the name: before that, a hidden button could also mean that the profile was still on
        // its way.
        if (!isAdmin) {
            EXPECT_FALSE(entry->isVisible());
            continue;
        }
        ASSERT_TRUE(uitest::waitUntil([entry] { return entry->isVisible(); }, 20s));
        // The window is English, yet the label is expected in Italian, as are the log's texts in
        // the next test.
        EXPECT_EQ(entry->text(), QStringLiteral("Registro azioni"));
        entry->click();
        // Read right after the click with no wait, so the button has to push the log page
        // synchronously.
        auto* log = qobject_cast<ActivityLogScreen*>(nav.top());
        ASSERT_NE(log, nullptr);
        ASSERT_TRUE(uitest::waitUntil([log] { return !log->loading(); }, 20s));
        EXPECT_EQ(log->errorText(), QString());
        ASSERT_EQ(log->entries().size(), 1);
        EXPECT_EQ(log->entries().first().actorEmail, std::optional<QString>(QStringLiteral("nico@example.org")));
    }
}

TEST_F(ActivityLogScreenTest, KindsPeriodsSearchCardsAndCopyWorkOnTheLoadedRows)
{
    NEED_CLOUD();
    const Person admin = people().signUp(QStringLiteral("Ada"));
    people().makeAdmin(admin);
    cloud_->sql("delete from public.activity_log");
    // The leading "=" is there for the CSV check below. The four rows are logged from newest to
    // oldest, and the last one has no actor and lies nine days back, outside "today" but inside
    // the range picked later.
    logRow(60, "messaggio_scritto", "=cmd@example.org", "Tigers");
    logRow(120, "squadra_creata", "olga@example.org", "Tigers");
    logRow(180, "accesso", "olga@example.org");
    logRow(9 * 24 * 3600, "membro_aggiunto", "");
    people().actAs(admin);
    window();
    ActivityLogScreen* page = openLog();

    EXPECT_EQ(page->entries().size(), 4);
    // Two people for four rows: the address used twice counts once, and the row without an actor
    // doesn't count.
    EXPECT_EQ(page->summaryLabel()->text(), QStringLiteral("4 azioni · 2 persone"));
    EXPECT_EQ(page->cards().size(), 4);
    EXPECT_TRUE(page->copyButton()->isEnabled());

    // Only the chat rows are shown and copied.
    page->kindChip(QStringLiteral("chat"))->click();
    EXPECT_TRUE(page->kindChip(QStringLiteral("chat"))->isChecked());
    EXPECT_FALSE(page->kindChip(QStringLiteral("tutti"))->isChecked());
    // No reload is awaited here: the kind filter narrows the rows already loaded, unlike the
    // period, the range and the search, which read again.
    ASSERT_EQ(page->shownEntries().size(), 1);
    EXPECT_EQ(page->summaryLabel()->text(), QStringLiteral("1 azioni · 1 persone"));
    page->copyButton()->click();
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("quando,azione,chi,squadra,dettagli"));
    // The apostrophe before "=cmd" keeps a spreadsheet from taking the cell for a formula. The
    // time column in front is left out of the comparison.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"messaggio_scritto\",\"'=cmd@example.org\",\"Tigers\",\"team_id: t1\"")))
        << lines[1].toStdString();
    EXPECT_EQ(notice(), QStringLiteral("Copiate 1 righe (CSV)"));

    // A card opens on a click, closes on the next.
    page->kindChip(QStringLiteral("tutti"))->click();
    // Index 3 is the last card, the nine-day-old row; with no actor stored, its detail names
    // "sistema" as the one who acted.
    page->toggleCard(3);
    ASSERT_EQ(page->expandedIndex(), 3);
    auto* detail = page->findChild<QLabel*>(QStringLiteral("activity-card-detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->text().contains(QStringLiteral("Azione: membro_aggiunto\nChi: sistema\nDettagli: team_id: t1")))
        << detail->text().toStdString();
    page->toggleCard(3);
    EXPECT_EQ(page->expandedIndex(), -1);

    // "Oggi" reads from today's midnight.
    ASSERT_TRUE(reloaded(page, [page] { page->periodChip(0)->click(); }));
    EXPECT_TRUE(page->periodChip(0)->isChecked());
    EXPECT_EQ(page->entries().size(), Clock::nowUtc().toLocal().addSecs(-180).date() == Clock::nowUtc().toLocal().date() ? 3 : 0);

    // A range of days from the picker; cancelling the picker changes nothing.
    const QDate today = Clock::nowUtc().toLocal().date();
    // Opens the range sheet, sets both calendars and presses the button with the given object
    // name. The sheet is looked up right after the chip's click, so that click must return while
    // the sheet is still open.
    auto pick = [page](const QDate& first, const QDate& last, const char* button) {
        page->rangeChip()->click();
        auto* sheet = page->findChild<QDialog*>(QStringLiteral("activity-range-sheet"));
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return;
        sheet->findChild<QCalendarWidget*>(QStringLiteral("activity-range-from"))->setSelectedDate(first);
        sheet->findChild<QCalendarWidget*>(QStringLiteral("activity-range-to"))->setSelectedDate(last);
        sheet->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        uitest::processEvents();
    };
    // The row is nine days old, so a range from ten to eight days back holds it with a day to
    // spare on both sides, whatever the time of day.
    ASSERT_TRUE(reloaded(page, [&] { pick(today.addDays(-10), today.addDays(-8), "activity-range-ok"); }));
    EXPECT_EQ(page->customRange(), std::optional(ActivityLogScreen::DayRange{today.addDays(-10), today.addDays(-8)}));
    EXPECT_TRUE(page->rangeChip()->isChecked());
    EXPECT_FALSE(page->periodChip(0)->isChecked());
    ASSERT_EQ(page->entries().size(), 1);
    EXPECT_EQ(page->entries().first().action, QStringLiteral("membro_aggiunto"));
    // Called without reloaded(), because a cancelled sheet starts no load and the wait would run
    // into its timeout.
    pick(today.addDays(-3), today, "activity-range-cancel");
    EXPECT_EQ(page->customRange(), std::optional(ActivityLogScreen::DayRange{today.addDays(-10), today.addDays(-8)}));
    EXPECT_FALSE(page->loading());

    // The search runs half a second after the last key.
    ASSERT_TRUE(reloaded(page, [page] { page->periodChip(std::nullopt)->click(); }));
    page->searchField()->setText(QStringLiteral("olga"));
    uitest::processEvents();
    // Handling events doesn't move the test clock, so the delay is still pending and the old rows
    // stand.
    EXPECT_TRUE(page->entries().size() == 4 && !page->loading());
    // 500000 microseconds are the half second of the delay; moving the clock fires the search
    // without really waiting, and "olga" matches two rows.
    ASSERT_TRUE(reloaded(page, [this] { clock().advanceMicros(500000); }));
    EXPECT_EQ(page->entries().size(), 2);
    ASSERT_TRUE(reloaded(page, [page, this] {
        page->searchField()->setText(QStringLiteral("nobody"));
        clock().advanceMicros(500000);
    }));
    EXPECT_EQ(page->stateText(), QStringLiteral("Nessuna azione trovata."));
    EXPECT_FALSE(page->copyButton()->isEnabled());

    // Without a session the read fails and says so.
    people().actAsNobody();
    // reloaded() succeeds here as well, so loaded must be emitted after a failed read too. Just
    // the start of the message is compared, since the rest carries the cause.
    ASSERT_TRUE(reloaded(page, [page] { page->refreshButton()->click(); }));
    EXPECT_TRUE(page->stateText().startsWith(QStringLiteral("Registro non leggibile: "))) << page->stateText().toStdString();
}

TEST_F(ActivityLogScreenTest, LooksRightInGermanAndJapaneseOnASmallWindow)
{
    NEED_CLOUD();
    const Person admin = people().signUp(QStringLiteral("Ada"));
    people().makeAdmin(admin);
    cloud_->sql("delete from public.activity_log");
    // The long address and team name are what may overflow a card in a small window.
    logRow(60, "messaggio_scritto", "a.very.long.address.of.somebody@example.org", "A team with a rather long name");
    logRow(3 * 24 * 3600, "consiglio_proposto", "olga@example.org", "Tigers");
    people().actAs(admin);
    for (const char* language : {"de", "ja"}) {
        window(QString::fromLatin1(language), {1024, 700});
        ActivityLogScreen* page = openLog();
        // Opens the card with the long texts, so that its detail is part of the picture and of the
        // clipping check.
        page->toggleCard(0);
        uitest::processEvents();
        const QImage shot = uitest::shoot(navigator_.get(), QStringLiteral("activity-log-%1").arg(QString::fromLatin1(language)));
        EXPECT_FALSE(shot.isNull());
        EXPECT_EQ(uitest::clippedTexts(page), QStringList()) << language;
        // The sheet is a dialog of its own, so it is shot and checked for clipped texts apart from
        // the page.
        page->rangeChip()->click();
        auto* sheet = page->findChild<QDialog*>(QStringLiteral("activity-range-sheet"));
        ASSERT_NE(sheet, nullptr);
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(sheet, QStringLiteral("activity-range-%1").arg(QString::fromLatin1(language))).isNull());
        EXPECT_EQ(uitest::clippedTexts(sheet), QStringList()) << language;
        // Closed before the next round, whose window() destroys the page the sheet belongs to.
        sheet->reject();
        uitest::processEvents();
    }
}
