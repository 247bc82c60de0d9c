/*
 * Drives the roster screen inside the real application: cards, certificate banner, search, the
 * player form, menus, tours, staff contacts and keyboard focus. The fixture stores one team of
 * four players and two staff members before the application starts, and the tests compare what the
 * screen shows with what TeamsService holds after each action. Dates are counted from the test's
 * clock, and links go to a recording launcher instead of the system. Tests that loop over
 * languages build a new application for each one and destroy it before the next, while the stored
 * team carries over from round to round.
 */
#include "features/roster/RosterScreen.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/roster/PlayerFormSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/FocusRing.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FloatingNotice.h"
#include "widgets/MenuEntry.h"
#include "widgets/NoticeHost.h"
#include "widgets/NumericStepper.h"
#include "widgets/PageNavigator.h"
#include "widgets/SheetNotice.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace {

TeamPlayer player(const char* id, int number, const char* first, const char* last, QStringList roles = {})
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(first);
    p.lastName = QString::fromLatin1(last);
    p.roles = roles;
    return p;
}

// The stored team is chosen so that its members differ in what the screen must tell apart: figures
// complete or partial, certificates expired, near or far off, and staff with or without a name.
class RosterScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ScreenTours::resetForTests();
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        const auto created = TeamsService::create(QStringLiteral("Falcons"));
        ASSERT_TRUE(created);
        // All expiry dates are offsets from this day, so texts such as "10 days" hold on whatever
        // day the tests run.
        const QDate today = Clock::now().date();
        TeamPlayer anna = player("p7", 7, "Anna", "Rossi", { QStringLiteral("Banda") });
        // These figures give a BMI of 80 / (1.80 × 1.80) = 24.69, shown as 24.7. The jump of 55.9
        // is shown as 55 cm, cut off and not rounded.
        anna.weight = 80;
        anna.height = 1.80;
        anna.jump = 55.9;
        anna.medCertExpiry = DateTime::fromDate(today.addDays(10));
        TeamPlayer sara = player("p70", 70, "Sara", "Neri", { QStringLiteral("Libero") });
        sara.medCertExpiry = DateTime::fromDate(today.addDays(-3));
        // A height but no weight, so no BMI can be formed, and no certificate at all.
        TeamPlayer giada = player("p17", 17, "Giada", "Bianchi", { QStringLiteral("Palleggiatore") });
        giada.height = 1.75;
        TeamPlayer elena = player("p3", 3, "Elena", "Verdi");
        // Far enough ahead that the banner does not list it.
        elena.medCertExpiry = DateTime::fromDate(today.addDays(120));
        // Stored in the order 70, 7, 17, 3, so a list that shows them as 3, 7, 17, 70 has really
        // been sorted. Anna's position 1 is used by a later test to reduce the roster to one
        // player.
        TeamProfile team = created->copyWith({ .players = QList<TeamPlayer> { sara, anna, giada, elena },
            .captainId = std::optional<QString>(QStringLiteral("p7")) });
        StaffMember coach;
        coach.id = QStringLiteral("s1");
        coach.firstName = QStringLiteral("Marco");
        coach.lastName = QStringLiteral("Bruni");
        coach.role = QStringLiteral("Allenatore");
        // The spaces and the hyphen matter: the link drops the former and keeps the latter, while
        // the tooltip shows the number as stored.
        coach.phone = QStringLiteral("+39 02 1234-567");
        coach.email = QStringLiteral("marco@club.it?cc=x@y.zz");
        // Stored after the coach but listed before him, and without names to take initials from.
        StaffMember nameless;
        nameless.id = QStringLiteral("s2");
        nameless.role = QStringLiteral("Presidente");
        team.staff = { coach, nameless };
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        teamId_ = team.id;
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // Kept for reading the recorded links; UrlLauncher owns the object from the next line on,
        // until TearDown replaces it.
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
    }

    void TearDown() override
    {
        // The application is destroyed, and its pending events handled, before the launcher and
        // the static modes it works with are taken away.
        app_.reset();
        uitest::processEvents();
        UrlLauncher::setInstance(nullptr);
        ScreenTours::resetForTests();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // The roster as the user reaches it: the drawer's area of the real application.
    RosterScreen* open(const QString& language = QStringLiteral("it"), QSize size = QSize(1024, 700))
    {
        AppLocale::select(language);
        // The new application is complete before the assignment destroys an old one. Loops
        // therefore reset app_ themselves, so that two windows never exist at once and a search
        // over top-level widgets finds the right one.
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        uitest::processEvents();
        auto* screen = qobject_cast<RosterScreen*>(app_->navigator()->top());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Reads the numbers from the visible labels in the order findChildren() returns them, which
    // the tests take as the order of the list. A label counts only if neither it nor its card is
    // hidden, so cards left out by a search do not appear.
    QList<int> cardNumbers(RosterScreen* screen) const
    {
        QList<int> numbers;
        for (QLabel* label : screen->content()->findChildren<QLabel*>(QStringLiteral("rosterPlayerNumber"))) {
            if (!label->isHidden() && label->parentWidget()->isVisibleTo(screen))
                numbers << label->text().toInt();
        }
        return numbers;
    }

    // Finds a card by the "playerId" property, not by its text, so it works in any language. Null
    // means that the player has no visible card.
    QWidget* cardOf(RosterScreen* screen, const QString& id) const
    {
        for (QWidget* card : screen->content()->findChildren<QWidget*>(QStringLiteral("rosterPlayerCard"))) {
            if (card->property("playerId").toString() == id && card->isVisibleTo(screen))
                return card;
        }
        return nullptr;
    }

    // Reads from storage, not from the screen, and needs an active team. An unknown id gives an
    // empty player.
    TeamPlayer storedPlayer(const QString& id) const
    {
        const TeamProfile team = *TeamsService::loadActive();
        for (const TeamPlayer& p : team.players)
            if (p.id == id)
                return p;
        return {};
    }

    // Waits for a visible widget of that name, either a top-level window itself or a child of one.
    // Where the window bears the name, only the window is tried, so a wrong type there gives no
    // hit from inside it. On a timeout the expectation fails and the result is null.
    template <class T> T* topLevel(const QString& name) const
    {
        T* found = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* hit = w->objectName() == name ? qobject_cast<T*>(w) : w->findChild<T*>(name)) {
                    if (hit->isVisible()) {
                        found = hit;
                        return true;
                    }
                }
            }
            return false;
        }));
        return found;
    }

    // Empty when no notice is showing.
    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        return host && host->current() ? host->current()->text() : QString();
    }

    // Switches the stored team between own and followed by adding or removing a guest record with
    // its id. The mode is asserted after the refresh, since a test of read-only behaviour would
    // prove little if the switch had not taken place. Events are handled last, so that an open
    // screen has adapted when this returns.
    void followActiveTeam(bool on)
    {
        if (on) {
            GuestTeam guest;
            guest.teamId = teamId_;
            guest.name = QStringLiteral("Falcons");
            guest.mode = GuestMode::follower;
            ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        } else {
            ASSERT_EQ(GuestTeamsService::remove(teamId_), WriteResult::saved);
        }
        ReadOnlyMode::refresh();
        ASSERT_EQ(ReadOnlyMode::active(), on);
        uitest::processEvents();
    }

    QString teamId_;
    // Not owned, and valid only until TearDown replaces the launcher.
    RecordingUrlLauncher* launcher_ = nullptr;
    std::unique_ptr<VolleyKelmApp> app_;
};

} // namespace

TEST_F(RosterScreenTest, DrawerAreaShowsCardsByNumberWithFiguresAndCertificateBanner)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(cardNumbers(screen), (QList<int> { 3, 7, 17, 70 }));
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Falcons"));

    QWidget* anna = cardOf(screen, QStringLiteral("p7"));
    ASSERT_NE(anna, nullptr);
    EXPECT_TRUE(uitest::showsText(anna, QStringLiteral("24.7")));
    EXPECT_TRUE(uitest::showsText(anna, QStringLiteral("Normale")));
    EXPECT_TRUE(uitest::showsText(anna, QStringLiteral("55 cm")));
    EXPECT_NE(anna->findChild<QWidget*>(QStringLiteral("rosterCaptainBadge")), nullptr);
    QWidget* annaCert = anna->findChild<QWidget*>(QStringLiteral("rosterCertChip"));
    ASSERT_NE(annaCert, nullptr);
    // The chip joins two facts: the days left, and that no document is attached, as Anna has an
    // expiry date only.
    EXPECT_EQ(annaCert->toolTip(), QStringLiteral("Certificato medico: Scade tra 10 giorni · PDF non allegato"));
    // A height without a weight shows no BMI.
    EXPECT_EQ(cardOf(screen, QStringLiteral("p17"))->findChild<QWidget*>(QStringLiteral("rosterBmiChip")), nullptr);

    auto* banner = screen->content()->findChild<QWidget*>(QStringLiteral("rosterCertBanner"));
    ASSERT_NE(banner, nullptr);
    // One of the two certificates listed has expired, and the banner as a whole turns red.
    EXPECT_TRUE(banner->property("red").toBool());
    QStringList lines;
    for (QLabel* line : banner->findChildren<QLabel*>(QStringLiteral("rosterCertLine")))
        lines << line->text();
    ASSERT_EQ(lines.size(), 2); // the valid certificate (120 days) is not listed
    // The earliest date comes first: Sara's, three days past, before Anna's, ten days ahead.
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("Sara Neri")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("(tra 10 giorni)")));

    // Staff in rank order; a member without names shows "?".
    QStringList staff;
    for (QLabel* name : screen->content()->findChildren<QLabel*>(QStringLiteral("rosterStaffInitials")))
        staff << name->text();
    // The president precedes the coach although stored after him. "MB" is taken from Marco Bruni.
    EXPECT_EQ(staff, (QStringList { "?", "MB" }));
    // Six are expected although the players of this team fill only three roles.
    EXPECT_EQ(screen->content()->findChildren<QWidget*>(QStringLiteral("rosterRolePlayers")).size(), 6);

    // The screen's tours are there while it is open, and gone once it is left.
    for (const char* key : { "team", "team:essential", "team:detail" })
        EXPECT_TRUE(ScreenTours::has(QString::fromLatin1(key))) << key;
    // The screen pointer must not be used after this, since the page has left the navigator.
    app_->navigator()->pop();
    uitest::processEvents();
    EXPECT_FALSE(ScreenTours::has(QStringLiteral("team")));

    // The guided tours open the same screen.
    const MainFlowScreens screens = MainFlowScreens::standard();
    ASSERT_TRUE(screens.tourScreens.contains(QStringLiteral("team")));
    // Built without a parent, so the test has to own the widget.
    std::unique_ptr<QWidget> toured(screens.tourScreens.value(QStringLiteral("team"))(nullptr));
    EXPECT_NE(qobject_cast<RosterScreen*>(toured.get()), nullptr);
}

// The banner tells a certificate still to expire from one that has expired, in
// every language with words of its own for each: a date ten days ahead never reads
// as past, and one day is "1 day".
TEST_F(RosterScreenTest, TheCertificateBannerTellsADateAheadFromAPastOne)
{
    // Adds Luca with one day left, the case that needs the singular. Together with Sara at -3 and
    // Anna at +10 this makes three lines; Elena at +120 stays out.
    TeamProfile team = *TeamsService::loadActive();
    TeamPlayer luca = player("p9", 9, "Luca", "Galli");
    const QDate today = Clock::now().date();
    luca.medCertExpiry = DateTime::fromDate(today.addDays(1));
    team.players << luca;
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    const DateTime past = DateTime::fromDate(today.addDays(-3));
    const DateTime ahead = DateTime::fromDate(today.addDays(10));
    const DateTime tomorrow = DateTime::fromDate(today.addDays(1));

    const struct {
        const char* language;
        // Null where no literal wording is given. Those languages are compared only with the
        // application's own translated texts.
        const char* ahead;   // the English, German and Japanese wording, date left out
        const char* tomorrow;
    } languages[] = { { "en", "(in 10 days)", "(in 1 day)" }, { "de", "(in 10 Tagen)", "(in 1 Tag)" },
        { "ja", "に期限が切れます(あと10日)", "に期限が切れます(あと1日)" }, { "es", nullptr, nullptr },
        { "fr", nullptr, nullptr }, { "it", nullptr, nullptr }, { "pl", nullptr, nullptr }, { "tr", nullptr, nullptr } };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        const QString language = QString::fromLatin1(l.language);
        RosterScreen* screen = open(language);
        ASSERT_NE(screen, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(screen);
        auto* banner = screen->content()->findChild<QWidget*>(QStringLiteral("rosterCertBanner"));
        ASSERT_NE(banner, nullptr);
        QStringList lines;
        for (QLabel* line : banner->findChildren<QLabel*>(QStringLiteral("rosterCertLine")))
            lines << line->text();
        // The checks below go by position, from the earliest date to the latest: 0 is Sara, 1 is
        // Luca and 2 is Anna.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines.at(0).contains(t.teamCertAlertExpiredOn(TeamLabels::teamDateText(past, language))))
            << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(1).contains(t.teamCertAlertExpiresOn(TeamLabels::teamDateText(tomorrow, language), 1)))
            << lines.at(1).toStdString();
        EXPECT_TRUE(lines.at(2).contains(t.teamCertAlertExpiresOn(TeamLabels::teamDateText(ahead, language), 10)))
            << lines.at(2).toStdString();
        if (l.ahead) {
            EXPECT_TRUE(lines.at(2).contains(QString::fromUtf8(l.ahead))) << lines.at(2).toStdString();
            EXPECT_TRUE(lines.at(1).contains(QString::fromUtf8(l.tomorrow))) << lines.at(1).toStdString();
            EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("roster-cert-banner-") + language).isNull());
        }
        // The words of "expired" (the date taken out) are in none of the texts ahead.
        const QString expiredWords = t.teamCertAlertExpiredOn(QStringLiteral("#")).remove(u'#').trimmed();
        // The number 12 is only a marker: it is put in and taken out again, which leaves the bare
        // words for "expired". Should nothing remain, the checks below would fail and not pass
        // unnoticed, because every string contains the empty one.
        const QString expiredForWords = t.teamMedCertExpiredFor(12).remove(QStringLiteral("12")).trimmed();
        // Covers the banner's and the chip's texts alike, including "today", which does not count
        // as expired.
        for (const QString& aheadText : { t.teamCertAlertExpiresOn(QStringLiteral("#"), 10), t.teamCertAlertToday(),
                 t.teamMedCertExpiresIn(10), t.teamMedCertExpiresToday() }) {
            EXPECT_FALSE(aheadText.contains(expiredWords)) << aheadText.toStdString();
            EXPECT_FALSE(aheadText.contains(expiredForWords)) << aheadText.toStdString();
        }
        // The card's chip says the same as the banner.
        QWidget* anna = cardOf(screen, QStringLiteral("p7"));
        ASSERT_NE(anna, nullptr);
        QWidget* chip = anna->findChild<QWidget*>(QStringLiteral("rosterCertChip"));
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->toolTip().contains(t.teamMedCertExpiresIn(10))) << chip->toolTip().toStdString();
        // The banner and the chip are built in the language chosen at start, so the next round
        // needs a new application.
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(RosterScreenTest, SearchNarrowsTheListAndClearingRestoresEverySection)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // The digit is matched anywhere in the number: 7, 17 and 70 contain it, 3 does not.
    QTest::keyClicks(screen->searchField(), QStringLiteral("7"));
    uitest::processEvents();
    EXPECT_EQ(cardNumbers(screen), (QList<int> { 7, 17, 70 }));
    auto* header = screen->content()->findChild<QLabel*>(QStringLiteral("rosterHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("ROSA GIOCATORI (3 di 4)"));
    // While a search is active these sections are absent from the page, not just hidden, since
    // findChild() would still find a hidden widget.
    EXPECT_EQ(screen->content()->findChild<QWidget*>(QStringLiteral("rosterStaffSection")), nullptr);
    EXPECT_EQ(screen->content()->findChild<QWidget*>(QStringLiteral("rosterRoleSection")), nullptr);

    screen->searchField()->setText(QStringLiteral("Zzz "));
    uitest::processEvents();
    EXPECT_TRUE(cardNumbers(screen).isEmpty());
    // The text is quoted as typed, with its trailing blank.
    EXPECT_TRUE(uitest::showsText(screen, QStringLiteral("Nessun risultato per \"Zzz \"")));
    // The header is looked up again after each change, so the test does not depend on the earlier
    // label having survived.
    EXPECT_EQ(screen->content()->findChild<QLabel*>(QStringLiteral("rosterHeader"))->text(),
        QStringLiteral("ROSA GIOCATORI (0 di 4)"));
    auto* clear = screen->content()->findChild<QPushButton*>(QStringLiteral("rosterEmptyClearSearch"));
    ASSERT_NE(clear, nullptr);
    clear->click();
    uitest::processEvents();
    EXPECT_EQ(cardNumbers(screen), (QList<int> { 3, 7, 17, 70 }));
    EXPECT_NE(screen->content()->findChild<QWidget*>(QStringLiteral("rosterStaffSection")), nullptr);

    screen->searchField()->setText(QStringLiteral("   "));
    uitest::processEvents();
    // Blanks alone do not filter: all four cards stay and the header drops its "of" form. The
    // clear button is still offered, because the field is not empty.
    EXPECT_EQ(cardNumbers(screen).size(), 4);
    EXPECT_TRUE(screen->clearSearchButton()->isVisibleTo(screen));
    EXPECT_EQ(screen->content()->findChild<QLabel*>(QStringLiteral("rosterHeader"))->text(),
        QStringLiteral("ROSA GIOCATORI (4)"));
}

TEST_F(RosterScreenTest, PlayerFormChecksThenStoresAndMovesTheCaptaincy)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->addPlayerButton()->click();
    auto* form = topLevel<PlayerFormSheet>(QStringLiteral("playerFormSheet"));
    ASSERT_NE(form, nullptr);
    // With everything empty, the missing name is the first thing reported.
    form->saveButton()->click();
    EXPECT_EQ(form->notice()->message(), QStringLiteral("Il nome è obbligatorio"));
    QTest::keyClicks(form->firstNameField(), QStringLiteral("Lia"));
    // Typed key by key, so that the field's limit applies to each one: "170" stops at "17", which
    // is Giada's number and leads to the next refusal.
    QTest::keyClicks(form->numberField(), QStringLiteral("170")); // two digits at most
    EXPECT_EQ(form->numberField()->text(), QStringLiteral("17"));
    form->saveButton()->click();
    EXPECT_EQ(form->notice()->message(), QStringLiteral("Il numero 17 è già assegnato a un altro giocatore"));
    form->numberField()->setText(QStringLiteral("9"));
    // Both contacts are wrong in a way that only a save reveals: the address lacks a dot after the
    // "@", and the phone number has too few digits once the letter has been dropped.
    QTest::keyClicks(form->emailField(), QStringLiteral("lia@club"));
    QTest::keyClicks(form->phoneField(), QStringLiteral("12a345"));
    EXPECT_EQ(form->phoneField()->text(), QStringLiteral("12345"));
    form->saveButton()->click();
    EXPECT_TRUE(form->emailError()->isVisibleTo(form));
    EXPECT_TRUE(form->phoneError()->isVisibleTo(form));
    QTest::keyClicks(form->emailField(), QStringLiteral(".it"));
    // The mark goes away while typing, without another save.
    EXPECT_FALSE(form->emailError()->isVisibleTo(form));
    // The sixth digit makes the number acceptable: "12345" was refused, "123456" passes.
    QTest::keyClicks(form->phoneField(), QStringLiteral("6"));
    form->weightStepper()->field()->setText(QStringLiteral("80"));
    // The decimal comma is accepted and stored as 1.80. With 80 kg the preview gives 80 / 3.24 =
    // 24.69, shown as 24.7.
    QTest::keyClicks(form->heightStepper()->field(), QStringLiteral("1,80"));
    EXPECT_TRUE(form->bmiPreview()->isVisibleTo(form));
    EXPECT_TRUE(form->bmiValue()->text().contains(QStringLiteral("24.7")));
    form->roleChip(QStringLiteral("Centrale"))->click();
    form->captainSwitch()->setChecked(true);
    form->saveButton()->click();
    // The form closes only after a successful save, so this wait also tells that all the checks
    // passed.
    ASSERT_TRUE(uitest::waitUntil([&] { return !form->isVisible(); }));
    uitest::processEvents();

    EXPECT_EQ(cardNumbers(screen), (QList<int> { 3, 7, 9, 17, 70 }));
    const TeamProfile stored = *TeamsService::loadActive();
    ASSERT_EQ(stored.players.size(), 5);
    // Refers into the local copy, which has to live until the card action below has used it. The
    // new player is expected at the end of the stored list, although the screen sorts by number.
    const TeamPlayer& lia = stored.players.last();
    EXPECT_EQ(lia.height, 1.80);
    EXPECT_EQ(lia.roles, QStringList { "Centrale" });
    // Anna was captain before. The team holds a single captain id, so naming Lia takes it from
    // her.
    EXPECT_EQ(stored.captainId, lia.id);
    EXPECT_EQ(noticeText(), QStringLiteral("Lia è ora il capitano"));

    // Editing the new captain and switching it off leaves the team without one.
    screen->runCardAction(QStringLiteral("edit"), lia);
    auto* edit = topLevel<PlayerFormSheet>(QStringLiteral("playerFormSheet"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->captainSwitch()->isChecked());
    // The trailing zero of 1.80 is not kept when the stored value is shown again.
    EXPECT_EQ(edit->heightStepper()->text(), QStringLiteral("1.8"));
    edit->captainSwitch()->setChecked(false);
    edit->saveButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !edit->isVisible(); }));
    // The captaincy does not fall back to Anna.
    EXPECT_FALSE(TeamsService::loadActive()->captainId);
}

// At 1024 x 700 the form's message and the contact errors sit below the fold: a
// save that fails brings them into sight, in every language.
TEST_F(RosterScreenTest, AFailedSaveShowsItsMessageWhereTheUserLooks)
{
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        RosterScreen* screen = open(QString::fromLatin1(language));
        ASSERT_NE(screen, nullptr);
        screen->addPlayerButton()->click();
        auto* form = topLevel<PlayerFormSheet>(QStringLiteral("playerFormSheet"));
        ASSERT_NE(form, nullptr);
        // The message has to start out of sight. If it were visible from the beginning, the later
        // check would say nothing about scrolling.
        ASSERT_FALSE(uitest::wholeInSight(form->notice()));
        QTest::keyClicks(form->firstNameField(), QStringLiteral("Lia"));
        // Two digits fit the field, but zero is outside the permitted numbers, so the refusal
        // comes on saving.
        QTest::keyClicks(form->numberField(), QStringLiteral("00"));
        form->saveButton()->click();
        EXPECT_EQ(form->notice()->message(), AppLocale::textsOf(form).teamErrNumberRange());
        // Waits because the form need not have finished scrolling when the click returns.
        ASSERT_TRUE(uitest::waitUntil([form] { return uitest::wholeInSight(form->notice()); }));
        uitest::shoot(form, QStringLiteral("roster-form-number-%1").arg(QString::fromLatin1(language)));

        // Scrolled back to the top, a wrong e-mail is marked where it is seen.
        form->numberField()->setText(QStringLiteral("9"));
        QAbstractScrollArea* area = nullptr;
        // Climbs from the form's content to the nearest scroll area around it, as the form offers
        // no direct access.
        for (QWidget* w = form->content(); w && !area; w = w->parentWidget())
            area = qobject_cast<QAbstractScrollArea*>(w);
        ASSERT_NE(area, nullptr);
        // Undoes the scrolling of the first failure. Otherwise the e-mail error might be in sight
        // already.
        area->verticalScrollBar()->setValue(0);
        QTest::keyClicks(form->emailField(), QStringLiteral("lia@club"));
        form->saveButton()->click();
        ASSERT_TRUE(uitest::waitUntil([form] { return uitest::wholeInSight(form->emailError()); }));
        form->cancelButton()->click();
        app_.reset();
        uitest::processEvents();
    }
}

// The top-bar menu shows each entry's title over its subtitle, the card menu's
// delete is red, and both menus answer a click and the keys as menus do.
TEST_F(RosterScreenTest, MenuEntriesShowTwoLinesAndARedDelete)
{
    // The entries are widgets placed inside QWidgetActions, so their texts are not found on the
    // actions themselves. Actions of other kinds, such as separators, are passed over.
    auto entriesOf = [](QMenu* menu) {
        QList<MenuEntry*> entries;
        for (QAction* action : menu->actions())
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
                if (auto* entry = qobject_cast<MenuEntry*>(widgetAction->defaultWidget()))
                    entries << entry;
        return entries;
    };
    auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        RosterScreen* screen = open(QString::fromLatin1(language));
        ASSERT_NE(screen, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(screen);

        screen->menuButton()->click();
        uitest::processEvents();
        QMenu* menu = popup();
        ASSERT_NE(menu, nullptr);
        const QList<MenuEntry*> entries = entriesOf(menu);
        ASSERT_EQ(entries.size(), 2);
        const QStringList titles { t.teamMenuExport(), t.teamMenuBackup() };
        const QStringList subtitles { t.teamMenuExportSub(), t.teamMenuBackupSub() };
        for (int i = 0; i < 2; ++i) {
            MenuEntry* entry = entries[i];
            EXPECT_EQ(entry->titleLabel()->text(), titles[i]);
            ASSERT_NE(entry->subtitleLabel(), nullptr);
            EXPECT_EQ(entry->subtitleLabel()->text(), subtitles[i]);
            // The subtitle must start no higher than the title ends, so the two lines are really
            // one above the other.
            EXPECT_GE(entry->subtitleLabel()->geometry().top(), entry->titleLabel()->geometry().bottom());
            EXPECT_GE(entry->height(), MenuEntry::kTwoLineHeight);
        }
        EXPECT_TRUE(uitest::showsText(menu, t.teamMenuBackupSub()));
        EXPECT_TRUE(uitest::clippedTexts(menu).isEmpty()) << uitest::clippedTexts(menu).join("\n").toStdString();
        uitest::shoot(menu, QStringLiteral("roster-menu-%1").arg(language));
        // The second entry, clicked, opens the move-or-share sheet.
        QTest::mouseClick(entries[1], Qt::LeftButton, {}, entries[1]->rect().center());
        uitest::processEvents();
        // The click has to close the menu as well as trigger the entry.
        EXPECT_EQ(popup(), nullptr);
        ChoiceSheet* shareSheet = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] {
            for (ChoiceSheet* sheet : app_->findChildren<ChoiceSheet*>())
                if (sheet->isVisible())
                    shareSheet = sheet;
            return shareSheet != nullptr;
        }));
        EXPECT_TRUE(uitest::showsText(shareSheet, t.teamBackupExportTitle()));
        // Closed unanswered, so that it does not stay in front of the card menu opened next.
        shareSheet->reject();
        uitest::processEvents();

        // The card menu: delete, last, in red; reached by the keys, it asks first.
        QWidget* card = cardOf(screen, QStringLiteral("p7"));
        ASSERT_NE(card, nullptr);
        card->findChild<QToolButton*>(QStringLiteral("rosterCardMenu"))->click();
        uitest::processEvents();
        menu = popup();
        ASSERT_NE(menu, nullptr);
        const QList<MenuEntry*> cardEntries = entriesOf(menu);
        ASSERT_EQ(cardEntries.size(), 5);
        MenuEntry* del = cardEntries.last();
        EXPECT_EQ(del->titleLabel()->text(), t.commonDelete());
        // Taken before the arrow keys are used, while no entry has been marked with them, so the
        // colours measured are the plain ones.
        const QImage shot = uitest::shoot(menu, QStringLiteral("roster-card-menu-%1").arg(language));
        EXPECT_TRUE(uitest::alike(uitest::inkOnWhite(shot, menu, del->titleLabel()), AppColors::color(AppColors::danger)));
        // The first entry serves as the counterpart: it has the ordinary colour, which shows that
        // not the whole menu is red.
        EXPECT_TRUE(uitest::alike(
            uitest::inkOnWhite(shot, menu, cardEntries.first()->titleLabel()), AppColors::color(AppColors::seed)));
        EXPECT_TRUE(uitest::clippedTexts(menu).isEmpty()) << uitest::clippedTexts(menu).join("\n").toStdString();
        // Nothing is marked at first, so the first press lands on the first entry and the fifth on
        // the fifth, which is delete.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), menu->actions().last());
        QTest::keyClick(menu, Qt::Key_Return);
        auto* ask = topLevel<AlertDialog>(QStringLiteral("rosterDeletePlayerDialog"));
        ASSERT_NE(ask, nullptr);
        // Closing the question leaves Anna in storage, where the next language needs her.
        ask->close();
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(RosterScreenTest, ReadOnlyHidesEveryEditingControlLive)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    const TeamPlayer anna = storedPlayer(QStringLiteral("p7"));
    EXPECT_TRUE(screen->addPlayerButton()->isVisibleTo(screen));
    // Compared with the list further down, "edit" and "delete" are the two entries a followed team
    // loses for this player.
    EXPECT_EQ(screen->cardMenuValues(anna), (QStringList { "view", "compare", "cert", "edit", "delete" }));
    EXPECT_EQ(screen->staffMenuValues(), (QStringList { "edit", "delete" }));

    followActiveTeam(true);
    EXPECT_FALSE(screen->addPlayerButton()->isVisibleTo(screen));
    // The name stays on the page and can be read, but no longer edited.
    EXPECT_TRUE(screen->nameField()->isReadOnly());
    // A followed team's players can still be looked at and compared, and a
    // certificate on file looked at.
    EXPECT_EQ(screen->cardMenuValues(anna), (QStringList { "view", "compare", "cert" }));
    EXPECT_EQ(screen->cardMenuValues(storedPlayer(QStringLiteral("p17"))), (QStringList { "view", "compare" }));
    EXPECT_TRUE(screen->staffMenuValues().isEmpty());
    EXPECT_TRUE(screen->content()->findChildren<QToolButton*>(QStringLiteral("rosterStaffMenu")).isEmpty());
    // Calls and mails stay.
    EXPECT_FALSE(screen->content()->findChildren<QToolButton*>(QStringLiteral("rosterStaffCall")).isEmpty());
    // Calls the action directly, as if the menu had still been open when the mode changed. The
    // screen has to refuse by itself, not merely leave the entry out of the menu.
    screen->runCardAction(QStringLiteral("delete"), anna);
    uitest::processEvents();
    EXPECT_EQ(screen->findChild<AlertDialog*>(QStringLiteral("rosterDeletePlayerDialog")), nullptr);

    // Back to an own team on the same open screen: the controls must return without a reload.
    followActiveTeam(false);
    EXPECT_TRUE(screen->addPlayerButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->nameField()->isReadOnly());
    EXPECT_FALSE(screen->content()->findChildren<QToolButton*>(QStringLiteral("rosterStaffMenu")).isEmpty());
}

TEST_F(RosterScreenTest, DeletingThePlayerClearsCaptainAndThisTeamsAttendanceOnly)
{
    // Both events list the same two players and differ only in their team, so any difference
    // afterwards comes from the team.
    auto event = [](const char* id, const QString& team) {
        ScheduleEvent e;
        e.id = QString::fromLatin1(id);
        e.teamId = team;
        e.date = DateTime::fromParts(2025, 10, 1);
        e.attendances = { PlayerAttendance { QStringLiteral("p7"), AttendanceStatus::presente },
            PlayerAttendance { QStringLiteral("p3"), AttendanceStatus::assente } };
        return e;
    };
    ASSERT_EQ(ScheduleService::saveAll({ event("mine", teamId_), event("other", QStringLiteral("t-other")) }),
        WriteResult::saved);
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->runCardAction(QStringLiteral("delete"), storedPlayer(QStringLiteral("p7")));
    auto* dialog = topLevel<AlertDialog>(QStringLiteral("rosterDeletePlayerDialog"));
    ASSERT_NE(dialog, nullptr);
    QPushButton* confirm = nullptr;
    // Found by its Italian label, which works because open() selects Italian unless told
    // otherwise.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("ELIMINA"))
            confirm = b;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    uitest::processEvents();

    EXPECT_EQ(cardNumbers(screen), (QList<int> { 3, 17, 70 }));
    const TeamProfile stored = *TeamsService::loadActive();
    EXPECT_EQ(stored.players.size(), 3);
    // Anna was the captain. Keeping her id would leave the team pointing at a player who no longer
    // exists.
    EXPECT_FALSE(stored.captainId);
    const QList<ScheduleEvent> events = ScheduleService::load();
    ASSERT_EQ(events.size(), 2);
    // This team's event goes from two attendances to one, Elena's. The other team's event keeps
    // both, even though it names the same player id.
    ASSERT_EQ(events.at(0).attendances.size(), 1);
    EXPECT_EQ(events.at(0).attendances.first().playerId, QStringLiteral("p3"));
    EXPECT_EQ(events.at(1).attendances.size(), 2);
}

TEST_F(RosterScreenTest, NameTypedJustBeforeLeavingIsStoredButNeverABlankOne)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // With the old name selected, the first key replaces it.
    screen->nameField()->selectAll();
    QTest::keyClicks(screen->nameField(), QStringLiteral(" Eagles "));
    // Moves the test's clock on by 300,000 microseconds, that is 300 ms. The delay before a typed
    // name is stored has not run out, so storage still holds the old one.
    clock().advanceMicros(300000);
    uitest::processEvents();
    EXPECT_EQ(TeamsService::loadActive()->teamName, QStringLiteral("Falcons"));
    app_->navigator()->pop(); // well within 700 ms
    uitest::processEvents();
    // Leaving the page stores the pending name at once, without the blanks around it.
    EXPECT_EQ(TeamsService::loadActive()->teamName, QStringLiteral("Eagles"));

    // The page was popped, so the old pointer must not be used; the reopened area may be a new
    // object.
    screen = nullptr;
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
    uitest::processEvents();
    screen = qobject_cast<RosterScreen*>(app_->navigator()->top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Eagles"));
    screen->nameField()->selectAll();
    // Empties the field in one stroke, since the whole name is selected.
    QTest::keyClick(screen->nameField(), Qt::Key_Delete);
    app_->navigator()->pop(); // a blank name pending: the stored one holds
    uitest::processEvents();
    EXPECT_EQ(TeamsService::loadActive()->teamName, QStringLiteral("Eagles"));
}

TEST_F(RosterScreenTest, StaffContactsOpenOnlyCheckedLinks)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    auto* call = screen->content()->findChild<QToolButton*>(QStringLiteral("rosterStaffCall"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->toolTip(), QStringLiteral("Chiama +39 02 1234-567"));
    call->click();
    ASSERT_EQ(launcher_->opened.size(), 1u);
    // Blanks are removed for the link: "+39 02 1234-567" becomes "tel:+39021234-567".
    EXPECT_EQ(launcher_->opened.front().toString(), QStringLiteral("tel:+39021234-567"));

    // A stored address that would carry extra mail fields is not handed over.
    auto* mail = screen->content()->findChild<QToolButton*>(QStringLiteral("rosterStaffMail"));
    ASSERT_NE(mail, nullptr);
    mail->click();
    // The count is still the one from the call, so the launcher was not reached. The user gets a
    // notice instead of a button that does nothing.
    EXPECT_EQ(launcher_->opened.size(), 1u);
    EXPECT_EQ(noticeText(), QStringLiteral("Impossibile aprire l'app della posta."));
}

TEST_F(RosterScreenTest, ScreenshotsInGermanAndJapanese)
{
    struct Shot {
        const char* language;
        QSize size;
    };
    // Two window sizes for each language, since a long text may fit the wide layout and be cut off
    // in the narrow one.
    const Shot shots[] = { { "de", QSize(1024, 700) }, { "ja", QSize(1024, 700) }, { "de", QSize(1600, 1000) },
        { "ja", QSize(1600, 1000) } };
    for (const Shot& shot : shots) {
        const QString language = QString::fromLatin1(shot.language);
        RosterScreen* screen = open(language, shot.size);
        ASSERT_NE(screen, nullptr);
        const QString name = QStringLiteral("roster-%1-%2").arg(language).arg(shot.size.width());
        EXPECT_FALSE(uitest::shoot(app_.get(), name).isNull());
        // Compared with an empty list instead of tested with isEmpty(), so that a failure prints
        // the texts that were clipped.
        EXPECT_EQ(uitest::clippedTexts(screen->content()), QStringList()) << shot.language;
        screen->addPlayerButton()->click();
        auto* form = topLevel<PlayerFormSheet>(QStringLiteral("playerFormSheet"));
        ASSERT_NE(form, nullptr);
        form->weightStepper()->field()->setText(QStringLiteral("80"));
        form->heightStepper()->field()->setText(QStringLiteral("1.80"));
        // Sent by hand because both values were set from code, not typed, and the form must take
        // notice of them before the picture.
        Q_EMIT form->heightStepper()->changed();
        // Name and number are still empty, so this save is refused. The form stays open, and the
        // picture includes its message.
        form->saveButton()->click();
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(form, QStringLiteral("roster-form-%1-%2").arg(language).arg(shot.size.width())).isNull());
        form->cancelButton()->click();
        uitest::processEvents();
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(RosterScreenTest, ToursPointAtTheScreensOwnParts)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* key;
        QStringList titles;
    };
    // The titles are in Italian, the language open() selects by default. The short tour consists
    // of the first two steps of the detailed one.
    const Case cases[] = {
        { "team:essential", { "La tua squadra", "Aggiungi un giocatore" } },
        { "team:detail",
            { "La tua squadra", "Aggiungi un giocatore", "Statistiche squadra", "Portare fuori la rosa",
                "Il menu ⋮ di ogni giocatore", "Andamento e confronto", "Ricerca e raggruppamento", "Lo staff" } },
    };
    for (const Case& c : cases) {
        // A new driver for each tour, so that the titles recorded start from none. It is created
        // before the tour runs because waitFor() returns only once the tour has ended.
        SpotlightDriver driver;
        EXPECT_TRUE(QCoro::waitFor(ScreenTours::run(QString::fromLatin1(c.key)))) << c.key;
        EXPECT_EQ(driver.titles, c.titles) << c.key;
    }
}

TEST_F(RosterScreenTest, AChangeRefusedBecauseTheTeamTurnedReadOnlyIsNotShownAsKept)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->addPlayerButton()->click();
    auto* form = topLevel<PlayerFormSheet>(QStringLiteral("playerFormSheet"));
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->firstNameField(), QStringLiteral("Lia"));
    QTest::keyClicks(form->numberField(), QStringLiteral("9"));
    followActiveTeam(true); // the copy became a followed one while the form was open
    // Name and number are valid and 9 is free, so the form itself accepts them. The refusal can
    // only come from the team having become read-only.
    form->saveButton()->click();
    uitest::processEvents();
    // The new player must not appear in the list either: a card 9 here would show something that
    // was never stored.
    EXPECT_EQ(cardNumbers(screen), (QList<int> { 3, 7, 17, 70 }));
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 4);
    EXPECT_EQ(noticeText(), AppLocale::texts().dataBlockedReadOnly());
}


// The roster in a laptop's window: the staff row's Delete reads red like the player
// card's, and deleting a player asks in the narrow red-badged dialog, the name in bold
// and the two answers side by side at equal width.
TEST_F(RosterScreenTest, DeletionsReadRedAndThePlayerDeletionAsksInTheBadgedDialog)
{
    auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        RosterScreen* screen = open(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NE(screen, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(screen);

        // Any staff row will do; findChild() returns the first one it meets.
        auto* staffMenu = screen->content()->findChild<QToolButton*>(QStringLiteral("rosterStaffMenu"));
        ASSERT_NE(staffMenu, nullptr);
        staffMenu->click();
        uitest::processEvents();
        QMenu* menu = popup();
        ASSERT_NE(menu, nullptr);
        QList<MenuEntry*> entries;
        for (QAction* action : menu->actions())
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
                if (auto* entry = qobject_cast<MenuEntry*>(widgetAction->defaultWidget()))
                    entries << entry;
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[1]->titleLabel()->text(), t.commonDelete());
        const QImage shot = uitest::shoot(menu, QStringLiteral("roster-staff-menu-%1").arg(language));
        EXPECT_TRUE(uitest::alike(uitest::inkOnWhite(shot, menu, entries[1]->titleLabel()), AppColors::color(AppColors::danger)));
        // Edit is the counterpart: were it red too, the colour would not set the deletion apart.
        EXPECT_FALSE(uitest::alike(uitest::inkOnWhite(shot, menu, entries[0]->titleLabel()), AppColors::color(AppColors::danger)));
        // Closed before the deletion is started, so that no open popup stands in front of the
        // dialog.
        menu->close();
        uitest::processEvents();

        screen->runCardAction(QStringLiteral("delete"), storedPlayer(QStringLiteral("p7")));
        auto* ask = topLevel<AlertDialog>(QStringLiteral("rosterDeletePlayerDialog"));
        ASSERT_NE(ask, nullptr);
        uitest::processEvents();
        EXPECT_LE(ask->width(), 360);
        EXPECT_NE(ask->findChild<QLabel*>(QStringLiteral("alert-badge")), nullptr);
        auto* body = ask->findChild<QLabel*>(QStringLiteral("alert-body"));
        ASSERT_NE(body, nullptr);
        // The label holds rich text, so the bold name can be checked by its tags.
        EXPECT_TRUE(body->text().contains(QStringLiteral("<b>Anna Rossi</b>"))) << body->text().toStdString();
        EXPECT_TRUE(uitest::showsText(ask, t.teamCannotUndo()));
        QList<QPushButton*> buttons = ask->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 2);
        // Same width and same height on the page: the answers stand side by side and neither is
        // given more room, whatever the length of its word.
        EXPECT_EQ(buttons[0]->width(), buttons[1]->width());
        EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
        EXPECT_TRUE(uitest::clippedTexts(ask).isEmpty()) << uitest::clippedTexts(ask).join("\n").toStdString();
        EXPECT_FALSE(uitest::shoot(ask, QStringLiteral("roster-delete-player-%1").arg(language)).isNull());
        // Closing without an answer deletes nothing, so the next language finds Anna again.
        ask->close();
        app_.reset();
        uitest::processEvents();
    }
}

// The first player saved on an empty roster rebuilds the page under the round add
// button: at every scroll position the staff section's Add button is either out of
// sight or clear of it, and in sight once scrolled to the end.
TEST_F(RosterScreenTest, TheFirstPlayerSavedLeavesTheStaffAddButtonFree)
{
    // An empty team kept as a template. The captain's id is cleared as well, since the player it
    // names is removed.
    TeamProfile team = *TeamsService::loadActive();
    team.players.clear();
    team.captainId.reset();
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        // Saved again for each language, because the round before has added Lia and the roster
        // must be empty at the start.
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        RosterScreen* screen = open(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(cardNumbers(screen).isEmpty());
        screen->addPlayerButton()->click();
        auto* form = topLevel<PlayerFormSheet>(QStringLiteral("playerFormSheet"));
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->firstNameField(), QStringLiteral("Lia"));
        QTest::keyClicks(form->numberField(), QStringLiteral("9"));
        form->saveButton()->click();
        // Waits for the list and not for the form, as the rebuilt page is what gets measured.
        ASSERT_TRUE(uitest::waitUntil([&] { return cardNumbers(screen) == QList<int>{ 9 }; }));
        uitest::processEvents();
        // Asked for only now, after the rebuild, so that it is the button of the current page.
        QPushButton* addStaff = screen->addStaffButton();
        ASSERT_NE(addStaff, nullptr);
        QScrollBar* bar = screen->findChild<QAbstractScrollArea*>()->verticalScrollBar();
        // geometry() is relative to the button's parent, while the staff button is mapped to the
        // screen below. The comparison takes the screen to be that parent. The round button does
        // not scroll, so one reading serves all positions.
        const QRect round = screen->addPlayerButton()->geometry();
        // Steps of 40 pixels, with the last one shortened to the end: a maximum of 100 gives 0,
        // 40, 80 and 100. A page that does not scroll is checked once, at 0.
        for (int position = 0;; position = std::min(position + 40, bar->maximum())) {
            bar->setValue(position);
            uitest::processEvents();
            const QRect staff(addStaff->mapTo(screen, QPoint(0, 0)), addStaff->size());
            // A staff button that is partly cut off counts as out of sight, so only one that is
            // seen whole must be clear of the round button.
            EXPECT_TRUE(!uitest::wholeInSight(addStaff) || !staff.intersects(round)) << "position " << position;
            if (position == bar->maximum())
                break;
        }
        // The loop ends at the bottom of the page, where the button has to be whole and in view.
        EXPECT_TRUE(uitest::wholeInSight(addStaff));
        EXPECT_FALSE(uitest::shoot(screen, QStringLiteral("roster-first-player-%1").arg(language)).isNull());
        app_.reset();
        uitest::processEvents();
    }
}

// With one player listed in a laptop's window, the round add-player button does not
// lie over the staff section's Add button: both can be pressed.
TEST_F(RosterScreenTest, TheRoundAddButtonLeavesTheStaffAddButtonFree)
{
    TeamProfile team = *TeamsService::loadActive();
    // Position 1 in stored order is Anna, who is also the captain, so the captain's id stays
    // valid. Saved once before the loop, because no round changes the roster.
    team.players = { team.players.at(1) };
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        RosterScreen* screen = open(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(cardNumbers(screen).size(), 1);
        QPushButton* addStaff = screen->addStaffButton();
        ASSERT_NE(addStaff, nullptr);
        uitest::processEvents();
        // Scrolled as far as the page goes, as a user looking for it would.
        for (const int position : { 0, -1 }) {
            QScrollBar* bar = screen->findChild<QAbstractScrollArea*>()->verticalScrollBar();
            // The value -1 stands for the end of the page, whose position is known only once the
            // page is laid out. At the top the button may be out of sight; at the end it must be
            // visible.
            bar->setValue(position < 0 ? bar->maximum() : position);
            uitest::processEvents();
            const QRect staff(addStaff->mapTo(screen, QPoint(0, 0)), addStaff->size());
            const bool inSight = uitest::wholeInSight(addStaff);
            EXPECT_TRUE(!inSight || !staff.intersects(screen->addPlayerButton()->geometry()))
                << "position " << position;
            if (position < 0)
                EXPECT_TRUE(inSight);
        }
        EXPECT_FALSE(uitest::shoot(screen, QStringLiteral("roster-one-player-%1").arg(language)).isNull());
        addStaff->click();
        // The form is searched among the screen's children, visible or not, and waited for because
        // it need not exist when the click returns.
        ASSERT_TRUE(uitest::waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("staffFormSheet")) != nullptr; }));
        app_.reset();
        uitest::processEvents();
    }
}

// Tab from the ⋮ menu goes straight to the team name, whose ring shows and which takes
// what is typed; every later stop of the page shows its ring too. Nothing in between
// (the scrolled page itself) is a stop that shows nothing and swallows the typing.
TEST_F(RosterScreenTest, EveryTabStopShowsItsFocusAndTheNameTakesWhatIsTyped)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        RosterScreen* screen = open(language, QSize(1008, 652));
        ASSERT_NE(screen, nullptr);
        app_->activateWindow();
        // Keyboard focus belongs to the active window, so nothing below would hold before the
        // window has become active.
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == app_->window(); }));
        // Focus is given as if by Tab, so that the next Tab continues from a keyboard position.
        screen->menuButton()->setFocus(Qt::TabFocusReason);
        windowkeys::Keyboard keys;
        keys.tap(Qt::Key_Tab, QStringLiteral("\t"));
        ASSERT_EQ(QApplication::focusWidget(), screen->nameField())
            << QApplication::focusWidget()->metaObject()->className();
        EXPECT_TRUE(FocusRing::ringOf(screen->nameField()) && FocusRing::ringOf(screen->nameField())->isVisible());
        // Tab selected the name: what is typed replaces it, and is stored.
        keys.type(QStringLiteral("Beta Zwei"));
        EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Beta Zwei"));
        keys.tap(Qt::Key_Return, QStringLiteral("\r"));
        // Return stores the name at once: the clock is not moved here, so the delay used for plain
        // typing plays no part.
        EXPECT_EQ(TeamsService::loadActive()->teamName, QStringLiteral("Beta Zwei"));

        QStringList silent;
        // The limit is needed because the order of stops may lead round in a circle. The loop ends
        // sooner when the focus leaves the screen.
        for (int i = 0; i < 16; ++i) {
            keys.tap(Qt::Key_Tab, QStringLiteral("\t"));
            QWidget* now = QApplication::focusWidget();
            if (!now || !screen->isAncestorOf(now))
                break;
            const QWidget* ring = FocusRing::ringOf(now);
            // A stop may show its focus in two ways, by a ring of its own or by a visible
            // FocusRing. Only one with neither is recorded, by class and object name, so that a
            // failure tells which widget it was.
            if (!FocusRing::hasOwnRing(now) && !(ring && ring->isVisible()))
                silent << QString::fromLatin1(now->metaObject()->className()) + u' ' + now->objectName();
        }
        EXPECT_TRUE(silent.isEmpty()) << silent.join(QStringLiteral(", ")).toStdString();
        app_.reset();
        uitest::processEvents();
        // Storage outlives the application of this round. Without the old name back in place, the
        // next language would start with "Beta Zwei" already stored, and its check would prove
        // nothing.
        ASSERT_EQ(TeamsService::save(TeamsService::loadActive()->copyWith({ .teamName = QStringLiteral("Falcons") })),
                  WriteResult::saved);
    }
}

