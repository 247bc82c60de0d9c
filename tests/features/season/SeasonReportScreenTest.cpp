/*
 * Runs the season report screen against a real database and stores filled from the shared season
 * fixture, and checks its figures, rows, export, reload and error states. A test seeds the stores,
 * opens the report through the data hub or directly, waits until loading has ended, and then reads
 * labels by object name. File dialogs are replaced by a scripted one that records what it was
 * offered. The window must go before the database is closed, and pointers to screens are valid
 * only as long as their window.
 */
#include "features/season/SeasonReportScreen.h"

#include "app/MainFlowScreens.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/onboarding/SpotlightDriver.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "logic/season/SeasonFixture.h"
#include "platform/FileDialogs.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/HintCard.h"
#include "widgets/LazyRowList.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

using namespace seasonfixture;

// Holds the window and a view of the scripted dialogs, and offers readers that turn parts of the
// screen into plain strings for comparison.
class SeasonReportScreenTest : public StoreTest {
protected:
    // The base class prepares its store before the database is opened; TearDown goes the other way
    // round.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        auto owned = std::make_unique<ScriptedFileDialogs>();
        // Taken before the move, which leaves owned empty. FileDialogs owns the object from then
        // on, and this pointer is for scripting and inspecting it.
        dialogs = owned.get();
        FileDialogs::setInstance(std::move(owned));
    }

    void TearDown() override
    {
        // The screens go first, while the dialogs and the database they work with still exist, and
        // queued work is run before either is taken away.
        navigator_.reset();
        uitest::processEvents();
        FileDialogs::setInstance(nullptr);
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Turns a summary into a match that can be stored. The summary does not supply the team, so
    // the caller passes the id that ties the match to the active team.
    static void storeMatch(const MatchSummary& summary, const QString& teamId)
    {
        Match m;
        m.ourTeamName = summary.ourTeamName;
        m.opponentName = summary.opponentName;
        m.date = summary.date;
        m.sets = summary.sets;
        m.myTeamIsHome = summary.myTeamIsHome;
        m.isFriendly = summary.isFriendly;
        m.teamId = teamId;
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }

    // The seeded season in the stores, "Volley Kelm" active.
    static void seed(bool withMatches = true)
    {
        const TeamProfile us = seasonfixture::team();
        // The team is saved before it is made active, as activation refers to it by id.
        ASSERT_EQ(TeamsService::save(us), WriteResult::saved);
        ASSERT_EQ(TeamsService::setActive(us.id), WriteResult::saved);
        if (withMatches)
            for (const MatchSummary& m : matches())
                storeMatch(m, us.id);
        // Stored even without matches, so a season seeded with false still has its events.
        ASSERT_EQ(ScheduleService::saveAll(events()), WriteResult::saved);
    }

    // Sets the language on the window as well as for the application, and puts an empty page at
    // the bottom so that a pushed screen has something to return to. A second call destroys the
    // previous window with its screens.
    PageNavigator* window(const QString& language, QSize size = { 1024, 700 })
    {
        navigator_ = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator_.get(), language);
        AppLocale::adopt(language);
        // Without a host on this window notice() would have nowhere to look and would report an
        // empty text.
        NoticeHost::install(navigator_.get());
        navigator_->setRoot(new QWidget);
        navigator_->resize(size);
        navigator_->show();
        return navigator_.get();
    }

    // The report as the user reaches it: the drawer's data area, then its banner.
    SeasonReportScreen* openFromDataHub(const QString& language, QSize size = { 1024, 700 })
    {
        PageNavigator* navigator = window(language, size);
        // An unknown key gives an empty function, which is caught before it is called. The helper
        // uses EXPECT and returns null because ASSERT needs a void function; callers assert on the
        // returned pointer.
        const auto build = MainFlowScreens::standard().areas.value(QStringLiteral("data"));
        EXPECT_TRUE(build);
        if (!build)
            return nullptr;
        auto* hub = qobject_cast<DataManagementScreen*>(build(navigator));
        EXPECT_TRUE(hub);
        if (!hub)
            return nullptr;
        navigator->push(hub);
        // The hub loads asynchronously, so the banner is looked for only once it reports that it
        // has loaded.
        EXPECT_TRUE(uitest::waitUntil([hub] { return hub->view() == DataManagementScreen::View::loaded; }));
        EXPECT_TRUE(hub->reportBanner());
        if (!hub->reportBanner())
            return nullptr;
        EXPECT_FALSE(uitest::shoot(navigator, QStringLiteral("season-banner-%1-%2").arg(language).arg(size.width())).isNull());
        hub->reportBanner()->click();
        uitest::processEvents();
        auto* report = navigator->findChild<SeasonReportScreen*>();
        EXPECT_TRUE(report);
        // Waits for the end of pending, which covers success and failure alike; the caller checks
        // which of the two it got.
        if (report)
            EXPECT_TRUE(uitest::waitUntil([report] { return report->view() != SeasonReportScreen::View::pending; }));
        return report;
    }

    // Skips the hub for tests that concern the report alone. The navigator is the screen's parent
    // and so owns it.
    SeasonReportScreen* openDirectly(const QString& language)
    {
        PageNavigator* navigator = window(language);
        auto* report = new SeasonReportScreen(navigator);
        navigator->push(report);
        EXPECT_TRUE(uitest::waitUntil([report] { return report->view() != SeasonReportScreen::View::pending; }));
        return report;
    }

    static QString value(QWidget* screen, const QString& name)
    {
        auto* label = screen->findChild<QLabel*>(name + QStringLiteral("-value"));
        return label && label->isVisible() ? label->text() : QStringLiteral("<none>");
    }

    // A label of each match row, oldest first, every row made in turn.
    static QList<QLabel*> rowLabels(SeasonReportScreen* screen, const QString& name)
    {
        // Rows are created on demand, so a plain search would miss those not yet made. Rows
        // without the label are left out, which is why tests check the length before indexing. The
        // labels are kept while later rows are revealed, so earlier rows must stay alive.
        QList<QLabel*> out;
        LazyRowList* list = screen->matchList();
        for (int i = 0; list && i < list->count(); ++i) {
            QWidget* row = list->reveal(i);
            if (QLabel* label = row ? row->findChild<QLabel*>(name) : nullptr)
                out << label;
        }
        return out;
    }

    static QStringList rowTexts(SeasonReportScreen* screen, const QString& name)
    {
        QStringList out;
        for (QLabel* label : rowLabels(screen, name))
            out << label->text();
        return out;
    }

    // Reads labels straight from the widget tree, hidden ones included, so it suits parts of the
    // page that are built at once and not the lazy match list.
    static QStringList texts(QWidget* screen, const QString& name)
    {
        QStringList out;
        for (QLabel* label : screen->findChildren<QLabel*>(name))
            out << label->text();
        return out;
    }

    // Each result chip as "3-0 2 times", with an F for the friendly one.
    static QStringList chips(QWidget* screen)
    {
        QStringList out;
        // A chip without the friendly property counts as official, because an invalid QVariant
        // converts to false.
        for (QWidget* chip : screen->findChildren<QWidget*>(QStringLiteral("report-chip")))
            out << chip->findChild<QLabel*>(QStringLiteral("chip-label"))->text()
                    + (chip->property("friendly").toBool() ? QStringLiteral(" F ") : QStringLiteral(" "))
                    + chip->findChild<QLabel*>(QStringLiteral("chip-count"))->text();
        return out;
    }

    QString notice() const
    {
        // Empty when there is no host or nothing is showing, so an empty text means that no notice
        // is up.
        NoticeHost* host = NoticeHost::of(navigator_.get());
        if (!host || !host->current())
            return {};
        // A feedback card carries its own message; other notices are read through their plain
        // text.
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    // Not owned, and not to be used after TearDown has replaced the instance.
    ScriptedFileDialogs* dialogs = nullptr;
    std::unique_ptr<PageNavigator> navigator_;
};

TEST_F(SeasonReportScreenTest, TheDataHubBannerOpensTheSeasonWithItsFiguresChipsMatchesAndAttendance)
{
    seed();
    SeasonReportScreen* screen = openFromDataHub(QStringLiteral("en"));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), SeasonReportScreen::View::loaded);
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("screen-title"))->text(), t.archReportTitle());
    auto* hint = screen->findChild<HintCard*>(QStringLiteral("report-hint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->hintId(), QStringLiteral("report_pdf_export"));
    EXPECT_TRUE(screen->pdfButton()->isVisible());

    // The official 2-1 is not over: neither won nor lost, and not counted.
    EXPECT_EQ(value(screen, QStringLiteral("wins")), QStringLiteral("3/4"));
    EXPECT_EQ(value(screen, QStringLiteral("rate")), QStringLiteral("75.0%"));
    EXPECT_EQ(value(screen, QStringLiteral("losses")), QStringLiteral("1"));

    // Official and friendly 3-0 apart, then 1-3; no chip of the undecided.
    EXPECT_EQ(chips(screen), QStringList({ "3-0 2 times", "3-0 F 1 time", "1-3 1 time" }));

    EXPECT_EQ(rowTexts(screen, QStringLiteral("report-opponent")),
        QStringList({ "Lupi", "Orsi", "İzmir Şahinleri", "Abandoned", "Unplayed", "Lone set", "Friends", "Ankara" }));
    EXPECT_EQ(rowTexts(screen, QStringLiteral("report-badge")),
        QStringList({ "3-0", "1-3", "2-1", "1-1", "0-0", "0-0", "3-0", "3-0" }));
    const QList<QLabel*> badges = rowLabels(screen, QStringLiteral("report-badge"));
    // Stops the test here if a row lacks its badge, as the lines below index up to 6.
    ASSERT_EQ(badges.size(), 8);
    EXPECT_EQ(badges[1]->property("badgeColor").value<QColor>(), QColor::fromRgba(SeasonReport::kLossColor));
    EXPECT_EQ(badges[2]->property("badgeColor").value<QColor>(), QColor::fromRgba(SeasonReport::kNeutralColor));
    EXPECT_EQ(badges[4]->property("badgeColor").value<QColor>(), QColor::fromRgba(SeasonReport::kNeutralColor));
    // The tolerance covers an alpha kept in 8 bits: 0.55 * 255 is 140.25, and 140 reads back as
    // 0.549.
    EXPECT_NEAR(badges[6]->property("badgeColor").value<QColor>().alphaF(), 0.55, 0.01); // friendly
    int friendlyRows = 0;
    for (int i = 0; i < screen->matchList()->count(); ++i)
        friendlyRows += screen->matchList()->reveal(i)->objectName() == QStringLiteral("report-friendly-row");
    // Two friendly rows but a single friendly chip: the other friendly is undecided and is listed
    // without being counted.
    EXPECT_EQ(friendlyRows, 2);

    EXPECT_EQ(value(screen, QStringLiteral("sessions")), QStringLiteral("3"));
    // With 4 present, 57.1% means 7 counted entries, since 4 / 7 = 0.571.
    EXPECT_EQ(value(screen, QStringLiteral("presence-rate")), QStringLiteral("57.1%"));
    EXPECT_EQ(value(screen, QStringLiteral("present")), QStringLiteral("4"));
    EXPECT_EQ(value(screen, QStringLiteral("ill")), QStringLiteral("1"));
    EXPECT_EQ(texts(screen, QStringLiteral("report-player-name")),
        QStringList({ "Ayşe Yıldız", "花子 佐藤", "Jan Kowalski" }));
    EXPECT_EQ(texts(screen, QStringLiteral("report-player-rate")), QStringList({ "100%", "50%", "0%" }));
    // The team still has the name its matches were stored under, so there is nothing to warn
    // about.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("report-warning")));

    // Back leaves for the hub.
    for (QToolButton* button : screen->findChildren<QToolButton*>())
        if (button->toolTip() == t.commonBack())
            button->click();
    // Lets the navigator finish removing the page before the search for it.
    uitest::processEvents();
    EXPECT_FALSE(navigator_->findChild<SeasonReportScreen*>());
}

// Opens the report four times, two languages by two window sizes, on a season that is seeded once,
// and looks for texts that do not fit.
TEST_F(SeasonReportScreenTest, TheReportReadsWellInGermanAndJapaneseSmallAndLarge)
{
    seed();
    for (const QString& language : { QStringLiteral("de"), QStringLiteral("ja") }) {
        for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
            SeasonReportScreen* screen = openFromDataHub(language, size);
            ASSERT_TRUE(screen);
            const AppLocalizations& t = lookupAppLocalizations(language);
            EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("screen-title"))->text(), t.archReportTitle());
            EXPECT_TRUE(uitest::showsText(screen, t.archReportNumbersTitle()));
            QWidget* content = screen->findChild<QWidget*>(QStringLiteral("report-content"));
            ASSERT_TRUE(content);
            // Stretches the content to its full height, so that the parts below the visible area
            // are laid out, checked for clipping and included in the second picture.
            content->resize(content->width(), content->sizeHint().height());
            const QStringList clipped = uitest::clippedTexts(content);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
            const QImage shot = uitest::shoot(navigator_.get(),
                QStringLiteral("season-report-%1-%2").arg(language).arg(size.width()));
            EXPECT_FALSE(shot.isNull());
            const QImage whole = uitest::shoot(content, QStringLiteral("season-report-%1-%2-all").arg(language).arg(size.width()));
            EXPECT_FALSE(whole.isNull());
            // Destroys the window, and with it screen and content, before the next one is built;
            // window() by itself creates the new one while the old is still alive.
            navigator_.reset();
        }
    }
}

TEST_F(SeasonReportScreenTest, ThePdfButtonOffersTheDocumentAndAFailureIsTold)
{
    seed();
    SeasonReportScreen* screen = openFromDataHub(QStringLiteral("en"));
    ASSERT_TRUE(screen);
    screen->pdfButton()->click();
    // Built on a worker: the page answers meanwhile, the button waits.
    EXPECT_TRUE(screen->exporting());
    EXPECT_FALSE(screen->pdfButton()->isVisible());
    ASSERT_TRUE(uitest::waitUntil([screen] { return !screen->exporting(); }));
    // Spaces in the team name become underscores in the suggested file name. The end of the name
    // is left open.
    EXPECT_TRUE(dialogs->lastSuggestedName.startsWith(QStringLiteral("VolleyKELM_Report_Volley_Kelm_2025-2026")));
    // The signature that a PDF file begins with, enough to show that a document was produced and
    // passed on.
    EXPECT_TRUE(dialogs->lastBytes.startsWith("%PDF-"));
    EXPECT_TRUE(notice().isEmpty()); // dismissed: nothing to say
    EXPECT_FALSE(screen->exporting());
    EXPECT_TRUE(screen->pdfButton()->isVisible());

    // Set before the click, so that the dialog has its answer ready when the finished document is
    // offered.
    dialogs->nextSave = { FileSaveOutcome::Status::failed, QString(), QStringLiteral("disk full") };
    screen->pdfButton()->click();
    ASSERT_TRUE(uitest::waitUntil([screen] { return !screen->exporting(); }));
    // The reason given by the dialog has to reach the user inside the translated message.
    EXPECT_EQ(notice(), lookupAppLocalizations(QStringLiteral("en")).archReportPdfError(QStringLiteral("disk full")));
    // The button comes back after a failure too, so the export can be tried again.
    EXPECT_TRUE(screen->pdfButton()->isVisible());
}

TEST_F(SeasonReportScreenTest, PullingTheListDownReloadsItAndAnEmptySeasonSaysSo)
{
    seed(false);
    SeasonReportScreen* screen = openDirectly(QStringLiteral("en"));
    ASSERT_EQ(screen->view(), SeasonReportScreen::View::loaded);
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("report-no-matches")));
    EXPECT_EQ(value(screen, QStringLiteral("wins")), QStringLiteral("0/0"));
    // With no decided match the rate is shown as zero, not as the outcome of dividing by zero.
    EXPECT_EQ(value(screen, QStringLiteral("rate")), QStringLiteral("0.0%"));
    EXPECT_TRUE(screen->findChildren<QWidget*>(QStringLiteral("report-chip")).isEmpty());

    // Stored behind the open screen's back, so it can appear only through a reload.
    storeMatch(matches().back(), seasonfixture::team().id); // Lupi, 3-0
    // QScrollArea receives wheel events on its viewport, so they are sent there.
    QWidget* viewport = screen->findChild<QScrollArea*>()->viewport();
    int reloads = 0;
    QObject::connect(screen, &SeasonReportScreen::reloaded, [&reloads] { ++reloads; });
    // A wheel step of 120 is 15 degrees, and the loop sends as many as it takes to reach the
    // limit. If the limit were 40 degrees, it would send 3 steps, 45 degrees in all.
    for (int notch = 0; notch * 15 < SeasonReportScreen::kPullDegrees; ++notch) {
        QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    // Waits for the signal and for the end of loading, as the figures below come from the reloaded
    // season.
    ASSERT_TRUE(uitest::waitUntil([&] { return reloads > 0 && !screen->loading(); }));
    // Several wheel steps make up one pull and must cause a single reload.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(value(screen, QStringLiteral("wins")), QStringLiteral("1/1"));
    EXPECT_EQ(rowTexts(screen, QStringLiteral("report-opponent")), QStringList({ "Lupi" }));
}

// A match scouted live and left at one set to nil with the second set running, as
// the store keeps it: listed with its running count, counted for nobody. A friendly
// at two sets to one is won.
TEST_F(SeasonReportScreenTest, AnOfficialMatchNotYetDecidedIsNeitherWonNorLost)
{
    seed(false);
    const QString teamId = seasonfixture::team().id;
    Match live;
    live.ourTeamName = QStringLiteral("Volley Kelm");
    live.opponentName = QStringLiteral("Lupi");
    live.date = DateTime::fromParts(2025, 10, 4, 18);
    live.teamId = teamId;
    live.myTeamIsHome = true;
    live.liveScouting = true;
    live.sets = { MatchSet { 1, 25, 20, std::nullopt }, MatchSet { 2, 0, 0, std::nullopt } };
    int second = 0;
    const auto point = [&](int set, GenericKind kind) {
        // Each point is stamped one second after the one before, so their order in time is
        // unambiguous.
        live.genericEvents.push_back(GenericEvent { kind, live.date.addSecs(++second), set, std::nullopt });
    };
    // The first 25 points are ours and the other 20 the opponent's, matching the stored 25-20 of
    // the first set.
    for (int i = 0; i < 45; ++i)
        point(1, i < 25 ? GenericKind::ourPoint : GenericKind::oppPoint);
    // Three points to one in the second set, far from finished, so the match stands at one set to
    // nil.
    for (int i = 0; i < 4; ++i)
        point(2, i < 3 ? GenericKind::ourPoint : GenericKind::oppPoint);
    ASSERT_EQ(DatabaseManager::saveMatch(live), WriteResult::saved);
    // Won 25-20, lost 20-25 and won 25-23, so two sets to one.
    storeMatch(match(QStringLiteral("Volley Kelm"), QStringLiteral("Friends"), DateTime::fromParts(2025, 10, 5, 18),
                   { { 25, 20 }, { 20, 25 }, { 25, 23 } }, true, true),
        teamId);

    SeasonReportScreen* screen = openDirectly(QStringLiteral("en"));
    ASSERT_EQ(screen->view(), SeasonReportScreen::View::loaded);
    // The friendly alone counts here: one decided match, one win. The live match adds to neither
    // side of the fraction.
    EXPECT_EQ(value(screen, QStringLiteral("wins")), QStringLiteral("1/1"));
    EXPECT_EQ(value(screen, QStringLiteral("rate")), QStringLiteral("100.0%"));
    EXPECT_EQ(value(screen, QStringLiteral("losses")), QStringLiteral("0"));
    EXPECT_EQ(rowTexts(screen, QStringLiteral("report-opponent")), QStringList({ "Lupi", "Friends" }));
    EXPECT_EQ(rowTexts(screen, QStringLiteral("report-badge")), QStringList({ "1-0", "2-1" }));
    const QList<QLabel*> badges = rowLabels(screen, QStringLiteral("report-badge"));
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[0]->property("badgeColor").value<QColor>(), QColor::fromRgba(SeasonReport::kNeutralColor));
    EXPECT_EQ(chips(screen), QStringList({ "2-1 F 1 time" }));
    EXPECT_FALSE(uitest::shoot(navigator_.get(), QStringLiteral("season-undecided-en")).isNull());
}

TEST_F(SeasonReportScreenTest, AnUnreadableDatabaseShowsTheLoadErrorAndARenamedTeamIsWarned)
{
    seed();
    {
        // Saved under the same id with another name, so the stored matches still carry the old
        // one.
        TeamProfile renamed = seasonfixture::team();
        renamed.teamName = QStringLiteral("Kelm Volley Club");
        ASSERT_EQ(TeamsService::save(renamed), WriteResult::saved);
        // Matches with a stored side still count; clear them so no match names the team.
        for (Match m : DatabaseManager::getMatchesOfActiveTeam()) {
            // Without a stored side a match can be tied to the team only by name, and after the
            // renaming no name fits.
            m.myTeamIsHome.reset();
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        }
    }
    SeasonReportScreen* screen = openDirectly(QStringLiteral("en"));
    ASSERT_EQ(screen->view(), SeasonReportScreen::View::loaded);
    ASSERT_TRUE(screen->findChild<QWidget*>(QStringLiteral("report-warning")));
    const QString names = screen->findChild<QLabel*>(QStringLiteral("report-warning-names"))->text();
    // The warning lists the name found in the matches, which is the old one, so the user can see
    // what no longer fits.
    EXPECT_TRUE(names.contains(QStringLiteral("Volley Kelm"))) << names.toStdString();
    // The screen goes before the database is closed and its file overwritten.
    navigator_.reset();

    // Asked for while the database is still open, then closed so that the file is no longer in use
    // when it is replaced.
    const QString path = DatabaseManager::filePath();
    DatabaseManager::close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 15 bytes repeated 300 times, 4500 bytes of plain text where the database was.
    file.write(QByteArray("not a database ").repeated(300));
    file.close();
    screen = openDirectly(QStringLiteral("en"));
    ASSERT_EQ(screen->view(), SeasonReportScreen::View::failed);
    EXPECT_TRUE(screen->errorText().startsWith(lookupAppLocalizations(QStringLiteral("en")).archLoadError(QString())));
    // With nothing loaded there is no report to export, so the button is hidden.
    EXPECT_FALSE(screen->pdfButton()->isVisible());
}

TEST_F(SeasonReportScreenTest, TheDataHubsTourStartsAtTheReportBanner)
{
    seed();
    PageNavigator* navigator = window(QStringLiteral("en"));
    auto* hub = qobject_cast<DataManagementScreen*>(MainFlowScreens::standard().areas.value(QStringLiteral("data"))(navigator));
    ASSERT_TRUE(hub);
    navigator->push(hub);
    ASSERT_TRUE(uitest::waitUntil([hub] { return hub->view() == DataManagementScreen::View::loaded; }));
    ASSERT_TRUE(hub->reportBanner());
    // Where the banner is before later steps scroll the page.
    const QPoint centre = hub->reportBanner()->mapTo(navigator, hub->reportBanner()->rect().center());

    // Created before the tour starts, so that it is there from the first step; it records the
    // title and the holes of the steps.
    SpotlightDriver driver;
    bool done = false;
    // A coroutine lambda reaches its captures through the lambda object, so run has to stay alive
    // as a named variable until the tour has ended.
    auto run = [&]() -> QCoro::Task<void> {
        co_await ScreenTours::run(QStringLiteral("data"));
        done = true;
    };
    auto task = run();
    // The tour has several steps, hence a limit of ten seconds.
    ASSERT_TRUE(uitest::waitUntil([&done] { return done; }, std::chrono::seconds(10)));
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("en"));
    ASSERT_FALSE(driver.titles.isEmpty());
    EXPECT_EQ(driver.titles.front(), t.dataTourReportTitle());
    // Asserted first, because the next line takes the front element.
    ASSERT_EQ(driver.holes.front().size(), 1);
    const QRectF hole = driver.holes.front().front();
    EXPECT_TRUE(hole.contains(centre)) << hole.x() << "," << hole.y() << " " << hole.width() << "x" << hole.height() << " vs "
                                       << centre.x() << "," << centre.y();
}

// A name made only of blanks counts as no name, and the hub then offers no report even though the
// team is active.
TEST_F(SeasonReportScreenTest, ATeamWithoutANameHasNoBannerInTheHub)
{
    TeamProfile unnamed = seasonfixture::team();
    unnamed.teamName = QStringLiteral("   ");
    ASSERT_EQ(TeamsService::save(unnamed), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(unnamed.id), WriteResult::saved);
    PageNavigator* navigator = window(QStringLiteral("en"));
    auto* hub = qobject_cast<DataManagementScreen*>(MainFlowScreens::standard().areas.value(QStringLiteral("data"))(navigator));
    ASSERT_TRUE(hub);
    navigator->push(hub);
    // Waiting matters here: before loading has finished, a missing banner would prove nothing.
    ASSERT_TRUE(uitest::waitUntil([hub] { return hub->view() == DataManagementScreen::View::loaded; }));
    EXPECT_FALSE(hub->reportBanner());
}

} // namespace
