/*
 * Drives the contacts page mostly through the real application, over a stored team whose players
 * are picked so that each expectation has one clear answer. The fixture saves the team and puts a
 * recording launcher in place before a window exists. Each test but the last then opens the page
 * from the main flow and reads it back through its groups, cards and notices. Widget pointers a
 * test holds belong to the application in app_ and end with it. The last test empties the team and
 * builds the page on its own.
 */
#include "features/contacts/ContactsScreen.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/contacts/ContactIndexBar.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FloatingNotice.h"
#include "widgets/HintCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// An empty first name gives a player known by last name alone. Phone, email and birth date stay
// unset unless the caller fills them in afterwards.
TeamPlayer player(const char* id, int number, const char* first, const char* last, QStringList roles = {})
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.roles = roles;
    return p;
}

// Shares one stored team and one launcher per test. The tests open the application themselves, so
// they can choose language and size, or change the team first.
class ContactsScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        // A fatal failure here or below keeps the test body from running, while TearDown still
        // runs; it therefore has to cope with an app_ that was never built.
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        const auto created = TeamsService::create(QStringLiteral("Falcons"));
        ASSERT_TRUE(created);
        TeamProfile team = *created;
        TeamPlayer anna = player("anna", 7, "Anna", "Rossi", { QStringLiteral("Libero") });
        // The punctuation is deliberate: dialling has to reduce it to +393471234567, and a search
        // has to find its digits across the hyphen.
        anna.phone = QStringLiteral("+39 (347) 123-45 67");
        anna.email = QStringLiteral(" anna@club.it ");
        // Born exactly twenty years ago, so the age must already read 20; a comparison that left
        // out the day itself would show 19.
        anna.birthDate = DateTime::fromDate(Clock::now().date().addYears(-20)); // a birthday today
        TeamPlayer marco = player("marco", 8, "Marco", "Bianchi", { QStringLiteral("Palleggiatore"), QStringLiteral("Opposto") });
        // In a mailto link the text after "?" is read as header fields, so this value would add a
        // second recipient.
        marco.email = QStringLiteral("marco@club.it?cc=x@y.zz");
        // Verdi has neither first name nor contacts, which covers both the "#" group and the card
        // without details.
        team.players = { anna, marco, player("verdi", 13, "", "Verdi") };
        // Enough players for the list to scroll; no last name starts with H, I, J, K or Q.
        const char* names[] = { "Bassi", "Conti", "Costa", "Dini", "Ferri", "Galli", "Greco", "Lodi", "Mori",
            "Neri", "Orsi", "Pace", "Ricci", "Sala", "Testa", "Villa", "Zeni", "Esposito", "Fontana", "Moretti",
            "Barbieri", "Lombardi", "Gatti", "Serra" };
        // The 24 extra players take numbers 20 to 43, clear of 7, 8 and 13. Each last name doubles
        // as the id, so the names must stay distinct.
        int number = 20;
        for (const char* name : names)
            team.players << player(name, number++, "Ugo", name);
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // The pointer is taken before the move, which leaves the local one empty. From then on the
        // launcher belongs to UrlLauncher, and launcher_ only observes it.
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
    }

    void TearDown() override
    {
        // The application goes first, while the launcher and the stored state it may use are still
        // there; the base fixture is taken down last, the reverse of SetUp.
        app_.reset();
        uitest::processEvents();
        UrlLauncher::setInstance(nullptr);
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // The directory as the user reaches it: the drawer's area of the real application.
    ContactsScreen* open(const QString& language = QStringLiteral("it"), QSize size = QSize(1024, 700))
    {
        // The language is set before the application is built, so the page's texts are made in it
        // from the start.
        AppLocale::select(language);
        // Assigning over a live application would build the new one before destroying the old, so
        // a test that opens more than once resets app_ in between.
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. Callers check the result instead: it is null when the page on top is of
        // another type.
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("contacts"), {}));
        uitest::processEvents();
        return qobject_cast<ContactsScreen*>(app_->navigator()->top());
    }

    static QStringList letters(const ContactsScreen* screen)
    {
        QStringList out;
        for (const auto& group : screen->shownGroups())
            out << group.first;
        return out;
    }

    // Flattens the groups into one list in the order shown, so comparing it checks the sorting as
    // well as which players are left.
    static QStringList ids(const ContactsScreen* screen)
    {
        QStringList out;
        for (const auto& group : screen->shownGroups())
            out << group.second;
        return out;
    }

    // Looks at the current notice only, at its own text or at a text inside it. It needs an open
    // application, as app_ is used unchecked.
    bool noticeShows(const QString& text) const
    {
        NoticeHost* host = app_->notices();
        if (!host || !host->current())
            return false;
        return host->current()->text() == text || uitest::showsText(host->current(), text);
    }

    // Not owned; it stops being valid once TearDown replaces the launcher.
    RecordingUrlLauncher* launcher_ = nullptr;
    std::unique_ptr<VolleyKelmApp> app_;
};

} // namespace

TEST_F(ContactsScreenTest, OpensFromTheDrawerGroupedByLastNameAndSearches)
{
    ContactsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->topBar()->titleLabel()->text(), QStringLiteral("FALCONS"));
    EXPECT_EQ(screen->searchField()->placeholderText(), QStringLiteral("Cerca giocatore..."));
    EXPECT_TRUE(screen->sortsByLastName());
    EXPECT_TRUE(screen->lastNameChip()->isChecked());
    EXPECT_FALSE(screen->firstNameChip()->isChecked());
    // The 27 players fall into 16 groups, and letters without a player get no group: nothing
    // stands between G and L.
    EXPECT_EQ(letters(screen),
        (QStringList { "B", "C", "D", "E", "F", "G", "L", "M", "N", "O", "P", "R", "S", "T", "V", "Z" }));
    ASSERT_NE(screen->findChild<HintCard*>(), nullptr);
    EXPECT_EQ(screen->findChild<HintCard*>()->hintId(), QStringLiteral("contacts_index_bar"));

    // The card of a player with every detail.
    QWidget* anna = screen->cardOf(QStringLiteral("anna"));
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->findChild<QLabel*>(QStringLiteral("contactAvatar"))->text(), QStringLiteral("AR"));
    EXPECT_EQ(anna->findChild<QLabel*>(QStringLiteral("contactNumber"))->text(), QStringLiteral("#7"));
    EXPECT_TRUE(uitest::showsText(anna, QStringLiteral("Libero")));
    EXPECT_TRUE(uitest::showsText(anna, QStringLiteral("\u00b7 20 anni")));
    EXPECT_NE(anna->findChild<QFrame*>(QStringLiteral("contactDivider")), nullptr);
    QWidget* verdi = screen->cardOf(QStringLiteral("verdi"));
    ASSERT_NE(verdi, nullptr);
    // The divider must not exist at all here; one that was merely hidden would still be found and
    // fail the check.
    EXPECT_EQ(verdi->findChild<QFrame*>(QStringLiteral("contactDivider")), nullptr);
    EXPECT_EQ(verdi->findChild<QLabel*>(QStringLiteral("contactNone"))->text(), QStringLiteral("Nessun contatto inserito"));

    // Searching by role label, by phone digits, and by first name.
    QTest::keyClicks(screen->searchField(), QStringLiteral("palleg"));
    EXPECT_EQ(ids(screen), QStringList { "marco" });
    // The stored number reads "123-45", so the text as typed is not in it. Only the digits match:
    // 12345 lies within 393471234567.
    screen->searchField()->setText(QStringLiteral("123 45"));
    EXPECT_EQ(ids(screen), QStringList { "anna" });
    screen->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(ids(screen).isEmpty());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("contactsEmptyTitle"))->text(), QStringLiteral("Nessun risultato"));
    EXPECT_FALSE(screen->indexBar()->isVisible());
    // Without this the "zzz" filter would stay on and the groups by first name would be empty.
    screen->searchField()->clear();

    // By first name: the player without one goes under "#", first.
    screen->firstNameChip()->click();
    // The same 27 players now make four groups: Verdi, Anna, Marco, and the 24 who share the first
    // name Ugo.
    EXPECT_FALSE(screen->sortsByLastName());
    EXPECT_TRUE(screen->firstNameChip()->isChecked());
    EXPECT_EQ(letters(screen), (QStringList { "#", "A", "M", "U" }));
    EXPECT_EQ(screen->shownGroups().first().second, QStringList { "verdi" });

    app_->navigator()->pop();
    uitest::processEvents();
    // The depth counts pages opened over the main flow, so 0 means the user is back on the flow
    // itself.
    EXPECT_EQ(app_->navigator()->depth(), 0);
}

TEST_F(ContactsScreenTest, TheLetterBarScrollsToTheNearestEarlierSectionAndLetsGoAfterAMoment)
{
    ContactsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ContactIndexBar* bar = screen->indexBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->hasSection(QStringLiteral("G")));
    EXPECT_FALSE(bar->hasSection(QStringLiteral("K")));
    QScrollBar* scroll = screen->list()->verticalScrollBar();
    // With nothing to scroll, every expected position below would be clamped to 0 and tell
    // nothing.
    ASSERT_GT(scroll->maximum(), 0);

    // Press on "K" and drag up to "G": the list follows each new letter.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->letterCentre(QStringLiteral("K")));
    // The letter under the finger is the one reported, although K has no section and the list goes
    // to G, the nearest earlier one.
    EXPECT_EQ(screen->activeLetter(), QStringLiteral("K"));
    EXPECT_EQ(bar->activeLetter(), QStringLiteral("K"));
    EXPECT_TRUE(screen->bubble()->isVisible());
    EXPECT_EQ(screen->bubble()->text(), QStringLiteral("K"));
    // The bubble must let mouse events through to the widgets beneath it.
    EXPECT_TRUE(screen->bubble()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* g = screen->sectionHeader(QStringLiteral("G"));
    ASSERT_NE(g, nullptr);
    // Measured within the scrolled content rather than the window, so the result does not depend
    // on the current scroll position.
    const int gTop = g->mapTo(screen->list()->widget(), QPoint(0, 0)).y();
    // A header near the end cannot reach the top of the view: with a header at 900 and a maximum
    // of 700, the list stops at 700.
    EXPECT_EQ(scroll->value(), std::min(gTop, scroll->maximum()));
    EXPECT_GT(scroll->value(), 0);

    // The button is still down from the press on K, so this continues the same drag. S has its own
    // section, with Sala and Serra.
    QTest::mouseMove(bar, bar->letterCentre(QStringLiteral("S")));
    EXPECT_EQ(screen->activeLetter(), QStringLiteral("S"));
    const int sTop = screen->sectionHeader(QStringLiteral("S"))->mapTo(screen->list()->widget(), QPoint(0, 0)).y();
    EXPECT_EQ(scroll->value(), std::min(sTop, scroll->maximum()));

    // A letter before every section: the top.
    QTest::mouseMove(bar, bar->letterCentre(QStringLiteral("A")));
    EXPECT_EQ(scroll->value(), 0);

    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->letterCentre(QStringLiteral("A")));
    uitest::processEvents();
    EXPECT_EQ(screen->activeLetter(), QStringLiteral("A")); // kept a moment after letting go
    // Moves the test clock by the whole delay instead of sleeping. The cast comes before the
    // multiplication, so the product is computed in 64 bits.
    clock().advanceMicros(qint64(ContactsScreen::kReleaseClearMs) * 1000);
    // The clearing still needs the event loop to run, hence the wait; the bubble and the bar's own
    // letter must be gone by the time the page's letter is.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->activeLetter().isEmpty(); }));
    EXPECT_FALSE(screen->bubble()->isVisible());
    EXPECT_TRUE(bar->activeLetter().isEmpty());
}

TEST_F(ContactsScreenTest, CallMailAndCopyUseTheStoredValuesSafely)
{
    ContactsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    QWidget* anna = screen->cardOf(QStringLiteral("anna"));
    ASSERT_NE(anna, nullptr);
    anna->findChild<QPushButton*>(QStringLiteral("contactOpen-phone"))->click();
    anna->findChild<QPushButton*>(QStringLiteral("contactOpen-email"))->click();
    // Fatal, because the next lines read both entries. They also fix the order: the call first,
    // then the mail.
    ASSERT_EQ(launcher_->opened.size(), 2u);
    EXPECT_EQ(launcher_->opened.at(0).toString(), QStringLiteral("tel:+393471234567"));
    EXPECT_EQ(launcher_->opened.at(1).toString(), QStringLiteral("mailto:anna@club.it"));

    // Copied exactly as stored, spaces included.
    anna->findChild<QToolButton*>(QStringLiteral("contactCopy-email"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" anna@club.it "));
    // Two spaces follow the colon: one from the message, one from the stored address.
    EXPECT_TRUE(noticeShows(QStringLiteral("Copiato:  anna@club.it ")));
    EXPECT_EQ(app_->notices()->currentDuration(), std::chrono::milliseconds(ContactsScreen::kCopiedNoticeMs));

    // An address that would add headers to the mail is not opened.
    QWidget* marco = screen->cardOf(QStringLiteral("marco"));
    ASSERT_NE(marco, nullptr);
    marco->findChild<QPushButton*>(QStringLiteral("contactOpen-email"))->click();
    // Still the two launches made from Anna's card; the refusal shows only as a notice, which
    // takes the place of the "Copiato" one.
    EXPECT_EQ(launcher_->opened.size(), 2u);
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("Impossibile aprire l'app email")); }));

    // A phone app that does not answer is reported.
    launcher_->succeed = false;
    // Called directly with a number no player has: the failure notice depends on the launcher's
    // answer, not on a card.
    screen->call(QStringLiteral("+39 02 1234567"));
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("Impossibile avviare la chiamata")); }));
}

TEST_F(ContactsScreenTest, ReadsWellInGermanAndJapaneseSmallAndLarge)
{
    for (const char* language : { "de", "ja" }) {
        // The two widths differ, so each language and size pair gets its own picture name, such as
        // contacts-de-1024.png.
        for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
            ContactsScreen* screen = open(QString::fromLatin1(language), size);
            ASSERT_NE(screen, nullptr);
            const QStringList clipped = uitest::clippedTexts(screen);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(uitest::shoot(app_.get(),
                QStringLiteral("contacts-%1-%2.png").arg(QString::fromLatin1(language)).arg(size.width()))
                             .isNull());
            // Ends this application, and the page with it, before the next pass builds another.
            app_.reset();
            uitest::processEvents();
        }
    }
}

TEST_F(ContactsScreenTest, ATeamWithoutPlayersShowsWhereToAddThem)
{
    // Relies on the team created in SetUp being the active one; the result is used without a
    // check.
    TeamProfile team = *TeamsService::loadActive();
    team.players.clear();
    team.teamName = QString();
    // Saved before the page is built below, so that it finds the emptied team.
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    // The drawer keeps the area for named teams; the page itself copes with an unnamed one.
    AppLocale::select(QStringLiteral("it"));
    ContactsScreen screen;
    // Without a team name the title falls back to the page's own, where the other tests see the
    // name in capitals.
    EXPECT_EQ(screen.topBar()->titleLabel()->text(), QStringLiteral("CONTATTI"));
    EXPECT_TRUE(screen.shownGroups().isEmpty());
    // A different title from the "Nessun risultato" of a search without matches: here there is
    // nobody to search for.
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("contactsEmptyTitle"))->text(),
        QStringLiteral("Nessun giocatore registrato"));
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("contactsEmptyHint"))->text(),
        QStringLiteral("Aggiungili da Panoramica Squadra"));
    EXPECT_EQ(screen.findChild<HintCard*>(), nullptr);
}
