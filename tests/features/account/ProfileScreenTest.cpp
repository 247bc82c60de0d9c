// The profile page over the real local cloud: load, role sections, number checks,
// save round trips, the avatar in storage, the guard after a failed load; and how
// it looks in German and Japanese.
#include "features/account/ProfileScreen.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudPeople.h"
#include "logic/tours/ScreenTours.h"
#include "platform/FileDialogs.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AppDropdown.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace cloudtest;

namespace {

// A real JPEG of one colour, side by side pixels large, encoded in memory through a buffer that
// writes into the returned array. It stands in for a photo picked by the user.
QByteArray jpegOf(Qt::GlobalColor color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Tests call open() for a page in a fresh window, reach its fields by object name through part(),
// save with saveAndWait() and read the stored row back with column(). closed_ and heard_ record
// what the page answered when it closed.
class ProfileScreenTest : public PeopleSuite<VkTest> {
protected:
    void TearDown() override
    {
        // The page is destroyed while the client is still installed, and queued events run before
        // the people behind it go.
        navigator_.reset();
        uitest::processEvents();
        people_.reset();
        transports_.clear();
        BackendClient::install(nullptr);
        // Takes out the scripted file dialog that the avatar test installs, so that it doesn't
        // answer in a later test.
        FileDialogs::setInstance(nullptr);
        VkTest::TearDown();
    }

    // The page as the account view opens it, over a window with notices.
    ProfileScreen* open(const QString& language = QStringLiteral("en"), QSize size = {1024, 700})
    {
        navigator_ = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator_.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(navigator_.get());
        navigator_->setRoot(new QWidget);
        navigator_->resize(size);
        navigator_->show();
        closed_.reset();
        heard_ = false;
        // The page answers through this callback when it closes: true after a save, empty when it
        // was left without one. heard_ is needed because an empty answer looks the same as no
        // answer yet.
        ProfileScreen* page = ProfileScreen::open(navigator_->root(), [this](const std::optional<bool>& saved) { closed_ = saved; heard_ = true; });
        EXPECT_NE(page, nullptr);
        // Loading also ends when the load fails, so the wait covers the failing server as well; a
        // test tells the two apart with loadFailed().
        EXPECT_TRUE(uitest::waitUntil([page] { return !page->loading(); }, std::chrono::seconds(20)));
        uitest::processEvents();
        return page;
    }

    // Finds a part by its object name, hidden ones included, so that visibility can be checked on
    // the result. A wrong name or type is recorded as a failure that carries the name.
    template <typename T = QWidget>
    T* part(ProfileScreen* page, const char* name)
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // True means that a save was started and ended within 20 seconds, not that it succeeded; tests
    // confirm that through the stored columns.
    bool saveAndWait(ProfileScreen* page)
    {
        bool ended = false;
        QObject::connect(page, &ProfileScreen::saveEnded, [&ended] { ended = true; });
        page->save();
        // A save refused by the form's own checks doesn't start, so saving() is still false right
        // after the call and there is no signal to wait for.
        if (!page->saving())
            return false;
        return uitest::waitUntil([&] { return ended; }, std::chrono::seconds(20));
    }

    QString notice() const
    {
        NoticeHost* host = NoticeHost::of(navigator_.get());
        if (!host || !host->current())
            return {};
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    // One column of the person's profile as text, with NULL read as "none" so that it compares
    // like any other value. A column name can't be bound as a parameter and is joined into the
    // query, so pass fixed names; the id is bound.
    QByteArray column(const Person& p, const char* name)
    {
        return cloud_->sql(QByteArray("select coalesce(") + name + "::text, 'none') from public.profiles where id = $1::uuid",
                           {p.id.toUtf8()});
    }

    std::unique_ptr<PageNavigator> navigator_;
    // Owns the HTTP client that the failed-load test hands to its backend client as a bare
    // pointer.
    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
    // The page's last answer: true after a save, empty when it was left without saving. Read it
    // together with heard_.
    std::optional<bool> closed_;
    bool heard_ = false;
};

// Leaves the test body as skipped when the cloud is missing, so it has to come before the first
// use of people() or cloud_.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

// Runs without the cloud, since the functions checked are static; the fixture is there for the
// application's texts.
TEST_F(ProfileScreenTest, NumberChecksAndTheBirthDatePickersRange)
{
    const AppLocalizations& t = AppLocale::texts();
    struct Case {
        const char* text;
        int min;
        int max;
        bool passes;
    };
    // Both limits are inside the range: 0 and 99 pass, 100 fails; 50 and 260 pass, 49 and 261
    // fail. Blank text passes even where the minimum is 50, because the fields are optional, and
    // spaces around a number are ignored. 180.5 lies between 50 and 260 and still fails, as just
    // whole numbers count; 99999999999 doesn't fit a 32-bit integer and must be refused, not
    // wrapped.
    const Case cases[] = {
        {"0", 0, 99, true},    {"99", 0, 99, true},    {"100", 0, 99, false}, {"", 0, 99, true},
        {"  ", 50, 260, true}, {"50", 50, 260, true},  {"260", 50, 260, true}, {"49", 50, 260, false},
        {"261", 50, 260, false}, {"180,5", 50, 260, false}, {"180.5", 50, 260, false}, {"-1", 0, 99, false},
        {"1e2", 0, 99, false}, {" 7 ", 0, 99, true},   {"99999999999", 0, 99, false},
    };
    for (const auto& c : cases) {
        const auto problem = ProfileScreen::validNumber(QString::fromUtf8(c.text), c.min, c.max, t);
        EXPECT_EQ(!problem.has_value(), c.passes) << c.text;
        if (problem)
            EXPECT_EQ(*problem, t.acctProfileInvalidNumber());
    }
    // Trims the text and turns a blank one into no value, which is how an emptied field ends up as
    // NULL in the database.
    EXPECT_EQ(ProfileScreen::nz(QStringLiteral("  Roma ")), QStringLiteral("Roma"));
    EXPECT_EQ(ProfileScreen::nz(QStringLiteral("   ")), std::nullopt);

    const QDate today(2025, 11, 14);
    // Without a stored date the picker opens 18 years before today, so 14 November 2025 gives 14
    // November 2007. A stored date is kept, but 1901 lies before the picker's first day and is
    // moved up to 1 January 1940.
    EXPECT_EQ(ProfileScreen::initialBirthDay(std::nullopt, today), QDate(2007, 11, 14));
    EXPECT_EQ(ProfileScreen::initialBirthDay(QDate(1990, 2, 3), today), QDate(1990, 2, 3));
    EXPECT_EQ(ProfileScreen::initialBirthDay(QDate(1901, 2, 3), today), QDate(1940, 1, 1));
}

TEST_F(ProfileScreenTest, AthleteSavesThenBecomesCoachAndTheAthleteColumnsAreCleared)
{
    NEED_CLOUD();
    const Person me = people().signUp(QStringLiteral("Giulia"), QStringLiteral("Bianchi"), QStringLiteral("athlete"));
    people().actAs(me);
    // Written straight to the table before the page opens, because these are values the dropdowns
    // don't offer.
    cloud_->sql("update public.profiles set dominant_hand = 'sideways', court_role = 'Universale' where id = $1::uuid",
                {me.id.toUtf8()});

    ProfileScreen* page = open();
    EXPECT_FALSE(page->loadFailed());
    EXPECT_EQ(page->role(), QStringLiteral("athlete"));
    EXPECT_EQ(part<QLineEdit>(page, "profile-first-name")->text(), QStringLiteral("Giulia"));
    EXPECT_TRUE(part(page, "profile-athlete-section")->isVisible());
    EXPECT_FALSE(part(page, "profile-coach-section")->isVisible());
    EXPECT_FALSE(part(page, "profile-role-admin")->isVisible());
    EXPECT_TRUE(ScreenTours::has(QStringLiteral("profile")));
    // A stored hand outside the list loads as no selection; a stored position stays as it was.
    EXPECT_FALSE(part<AppDropdown>(page, "profile-hand")->value());
    EXPECT_FALSE(part<AppDropdown>(page, "profile-court-role")->value());
    // columns() holds what a save would send. The dropdown shows no selection, yet the stored
    // position is still in there, so saving an untouched form doesn't wipe it.
    EXPECT_EQ(page->columns().value(QStringLiteral("court_role")).toString(), QStringLiteral("Universale"));

    // Checks fail under their fields; nothing is sent.
    part<QLineEdit>(page, "profile-jersey")->setText(QStringLiteral("100"));
    part<QLineEdit>(page, "profile-height")->setText(QStringLiteral("49"));
    EXPECT_FALSE(saveAndWait(page));
    EXPECT_TRUE(part<QLabel>(page, "profile-jersey-error")->isVisible());
    EXPECT_TRUE(part<QLabel>(page, "profile-height-error")->isVisible());

    // 0 and 260 are the outermost values allowed. A jersey number of 0 must be stored as 0 and not
    // be taken for an empty field.
    part<QLineEdit>(page, "profile-jersey")->setText(QStringLiteral("0"));
    part<QLineEdit>(page, "profile-height")->setText(QStringLiteral("260"));
    // choose() takes a position in the list, not a value: 1 is stored as "Schiacciatore (banda)"
    // here and as "left" for the hand.
    part<AppDropdown>(page, "profile-court-role")->choose(1);
    part<AppDropdown>(page, "profile-hand")->choose(1);
    part<QPlainTextEdit>(page, "profile-prev-teams")->setPlainText(QStringLiteral("Lupi, Orsi"));
    // Spaces alone count as empty, so the phone column is expected to be NULL after the save.
    part<QLineEdit>(page, "profile-phone")->setText(QStringLiteral("  "));
    page->setBirthDate(QDate(2001, 5, 3));
    ASSERT_TRUE(saveAndWait(page));
    // The end of the save and the closing of the page are waited for separately, as the answer may
    // come after saveEnded. A depth of 0 then says that the page is off the stack and the root is
    // left.
    ASSERT_TRUE(uitest::waitUntil([this] { return heard_; }));
    EXPECT_EQ(closed_, true);
    EXPECT_EQ(navigator_->depth(), 0);
    EXPECT_EQ(column(me, "jersey_number"), "0");
    EXPECT_EQ(column(me, "height_cm"), "260");
    EXPECT_EQ(column(me, "court_role"), "Schiacciatore (banda)");
    EXPECT_EQ(column(me, "dominant_hand"), "left");
    EXPECT_EQ(column(me, "previous_teams"), "Lupi, Orsi");
    EXPECT_EQ(column(me, "birth_date"), "2001-05-03");
    EXPECT_EQ(column(me, "phone"), "none");

    // Reopened as coach: the athlete's columns go, the coach's arrive.
    heard_ = false;
    page = open();
    // The page has just loaded the athlete's values, so the switch leaves them in the hidden
    // section; the save must clear their columns all the same.
    page->chooseRole(QStringLiteral("coach"));
    uitest::processEvents();
    EXPECT_FALSE(part(page, "profile-athlete-section")->isVisible());
    EXPECT_TRUE(part(page, "profile-coach-section")->isVisible());
    part<QLineEdit>(page, "profile-team-name")->setText(QStringLiteral("Tigri"));
    part<AppDropdown>(page, "profile-staff-role")->choose(0);
    ASSERT_TRUE(saveAndWait(page));
    // Those four columns belong to the athlete and had values from the first save, so "none" shows
    // that they were overwritten with NULL and not just left out of the request.
    for (const char* cleared : {"jersey_number", "court_role", "dominant_hand", "previous_teams"})
        EXPECT_EQ(column(me, cleared), "none") << cleared;
    EXPECT_EQ(column(me, "role"), "coach");
    EXPECT_EQ(column(me, "team_name"), "Tigri");
    EXPECT_EQ(column(me, "staff_role"), "Allenatore");
    EXPECT_EQ(column(me, "height_cm"), "260"); // every role keeps the height

    // Leaving without saving answers nothing.
    heard_ = false;
    page = open();
    // Going back is the other way out of the page: the callback still runs, with an empty answer.
    // Waiting for heard_ is what proves that it ran.
    navigator_->pop();
    ASSERT_TRUE(uitest::waitUntil([this] { return heard_; }));
    EXPECT_EQ(closed_, std::nullopt);
}

TEST_F(ProfileScreenTest, WithoutRowOrRoleNothingIsSavedAndAdministratorsSeeTheirSegment)
{
    NEED_CLOUD();
    const Person me = people().signUp(QStringLiteral("Ugo"));
    // The account stays but its profile row is gone. The page treats that as an empty form and not
    // as a failed load, so the role is empty and loadFailed() is false.
    cloud_->sql("delete from public.profiles where id = $1::uuid", {me.id.toUtf8()});
    people().actAs(me);
    ProfileScreen* page = open();
    EXPECT_FALSE(page->role());
    EXPECT_FALSE(page->loadFailed());
    // Refused before anything is sent, because a role has to be chosen first; the message appears
    // on the page itself.
    EXPECT_FALSE(saveAndWait(page));
    EXPECT_EQ(page->errorText(), QStringLiteral("Choose whether you're a coach, an athlete or a guest."));
    // Tapping a segment chooses it; tapping it again empties the choice.
    part<QPushButton>(page, "profile-role-guest")->click();
    EXPECT_EQ(page->role(), QStringLiteral("guest"));
    EXPECT_TRUE(part(page, "profile-guest-section")->isVisible());
    part<QPushButton>(page, "profile-role-guest")->click();
    EXPECT_FALSE(page->role());

    // The running page doesn't learn of the new right, so the form is opened again and loads it
    // afresh.
    people().makeAdmin(me);
    page = open();
    EXPECT_TRUE(part(page, "profile-role-admin")->isVisible());
    part<QPushButton>(page, "profile-role-admin")->click();
    // Filled although they belong to other roles, to show that what is typed there isn't sent for
    // an administrator.
    part<QLineEdit>(page, "profile-jersey")->setText(QStringLiteral("5"));
    part<QLineEdit>(page, "profile-team-name")->setText(QStringLiteral("X"));
    const QJsonObject sent = page->columns();
    EXPECT_EQ(sent.value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
    // A missing key reads as undefined in a QJsonObject, and isNull() is false for that. So the
    // keys must be present with an explicit null, which is what clears the columns.
    for (const char* key : {"team_name", "jersey_number", "court_role", "staff_role", "club", "dominant_hand",
                            "previous_teams", "guest_relation", "guest_team"})
        EXPECT_TRUE(sent.value(QString::fromLatin1(key)).isNull()) << key;
    ASSERT_TRUE(saveAndWait(page));
    ASSERT_TRUE(uitest::waitUntil([this] { return heard_ && closed_ == true; }));
    // The administrator role is the server's to give: the form never writes it.
    EXPECT_EQ(column(me, "role"), "none");
}

TEST_F(ProfileScreenTest, AvatarIsShrunkUploadedShownAndRemovedAndOversizedFilesAreRefused)
{
    NEED_CLOUD();
    const Person me = people().signUp(QStringLiteral("Vera"));
    people().actAs(me);
    ProfileScreen* page = open();
    EXPECT_FALSE(part(page, "profile-remove-photo")->isVisible());

    // A big picture becomes a small square JPEG in storage, and is shown from its link.
    page->useAvatarBytes(jpegOf(Qt::darkGreen, 1500));
    // Busy has to be set before the call returns; otherwise the wait on the next line would pass
    // at once, before any work was done.
    ASSERT_TRUE(page->avatarBusy());
    ASSERT_TRUE(uitest::waitUntil([page] { return !page->avatarBusy(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(page->avatarUrl()) << notice().toStdString();
    EXPECT_EQ(column(me, "avatar_url"), page->avatarUrl()->toUtf8());
    // Reads the file back from storage under the person's id, to check the bytes that really
    // arrived and not the page's own preview. The download answers through a callback, which
    // Answer collects and waits for.
    Answer<CloudResult<QByteArray>> stored;
    BackendClient::current().download(QStringLiteral("avatars"), me.id + QStringLiteral("/avatar.jpg"), stored.callback());
    ASSERT_TRUE(stored.wait());
    ASSERT_TRUE(stored->ok());
    // Two separate limits hold for the stored picture: at most 256000 bytes, and at most 512
    // pixels a side.
    EXPECT_LE(stored->value().size(), 256000);
    QImage uploaded;
    ASSERT_TRUE(uploaded.loadFromData(stored->value(), "JPEG"));
    EXPECT_EQ(uploaded.width(), uploaded.height());
    EXPECT_LE(uploaded.width(), 512);
    QLabel* avatar = part<QLabel>(page, "profile-avatar");
    // The picture is fetched from its link after the upload has ended, so the avatar may show it a
    // little later than avatarBusy() turns false.
    ASSERT_TRUE(uitest::waitUntil([avatar] { return avatar->property("showsPicture").toBool(); }));
    EXPECT_TRUE(part(page, "profile-remove-photo")->isVisible());

    // Removing asks nothing and shows the person icon again.
    part<QPushButton>(page, "profile-remove-photo")->click();
    ASSERT_TRUE(uitest::waitUntil([page] { return !page->avatarBusy(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(page->avatarUrl());
    // No wait is needed here: by the time the removal is no longer busy, the label must be back to
    // the icon and the column empty.
    EXPECT_FALSE(avatar->property("showsPicture").toBool());
    EXPECT_EQ(column(me, "avatar_url"), "none");

    // Exactly 25 MiB goes on to decoding (these bytes are no picture); one byte more is refused unread.
    page->useAvatarBytes(QByteArray(ProfileScreen::kMaxPickedBytes, 'x'));
    ASSERT_TRUE(uitest::waitUntil([page] { return !page->avatarBusy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(notice(), QStringLiteral("This image can't be read: try another one."));
    const QString big = tempPath(QStringLiteral("big.jpg"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(ProfileScreen::kMaxPickedBytes + 1));
    }
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // The scripted dialog answers the camera button with this path, so no system dialog opens and
    // the click goes straight on to the size check.
    dialogs->nextOpen = big;
    FileDialogs::setInstance(std::move(dialogs));
    part<QToolButton>(page, "profile-camera")->click();
    // Checked right after the click without a wait: a file that is too large is refused on the
    // spot and the page doesn't become busy.
    EXPECT_FALSE(page->avatarBusy());
    EXPECT_EQ(notice(), QStringLiteral("The file is too large (over 25 MB): it doesn't look like a photo."));
    EXPECT_FALSE(page->avatarUrl());
}

// Needs no local cloud: a loopback server that answers with status 500 takes its place, which
// makes the load fail in a controlled way.
TEST_F(ProfileScreenTest, AFailedLoadKeepsSavingOffEvenAfterTheFormIsFilled)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer(500, R"({"message":"database down"})");
    CloudSettings settings;
    settings.url = server.url({});
    settings.key = QStringLiteral("key");
    const QString file = QDir(configDir()).filePath(QStringLiteral("session.json"));
    CloudSession session;
    session.accessToken = QStringLiteral("access");
    session.refreshToken = QStringLiteral("refresh");
    // Expiry is counted in seconds while the clock gives microseconds, hence the division. A year
    // ahead (365 × 86400 = 31536000 seconds) keeps the session from counting as expired; LL makes
    // the product 64-bit.
    session.expiresAt = Clock::nowMicros() / 1000000 + 365LL * 86400;
    session.user.id = QStringLiteral("00000000-0000-0000-0000-000000000009");
    // The session must be on disk before initialize(), which gets the same file through the
    // client, and it is saved together with the address it belongs to.
    ASSERT_TRUE(SessionFile(file).save(session, settings.base()));
    transports_.push_back(std::make_unique<TimeoutHttpClient>());
    auto client = std::make_unique<BackendClient>(settings, transports_.back().get(), file);
    // No value means no error, so the client is ready to be installed for the page.
    ASSERT_EQ(client->initialize(), std::nullopt);
    BackendClient::install(std::move(client));

    ProfileScreen* page = open();
    EXPECT_TRUE(page->loadFailed());
    EXPECT_TRUE(page->errorText().startsWith(QStringLiteral("I can't load your profile")));
    // A role and a name would make the form complete; the save button has to stay off all the
    // same, since saving would put an almost empty form over a profile that was never read.
    part<QPushButton>(page, "profile-role-coach")->click();
    part<QLineEdit>(page, "profile-first-name")->setText(QStringLiteral("Nuovo"));
    QPushButton* save = part<QPushButton>(page, "profile-save");
    EXPECT_FALSE(save->isEnabled());
    // Counted after the load, whose own requests are already in the number, so any increase would
    // come from the save.
    const int before = server.requests();
    // Calls save() directly, past the disabled button, to show that the method has a guard of its
    // own.
    page->save();
    uitest::processEvents();
    EXPECT_FALSE(page->saving());
    EXPECT_EQ(server.requests(), before);
}

TEST_F(ProfileScreenTest, LooksRightInGermanAndJapaneseSmallAndLarge)
{
    NEED_CLOUD();
    const Person me = people().signUp(QStringLiteral("Lena"), QStringLiteral("Schmidt"), QStringLiteral("athlete"));
    people().actAs(me);
    // German runs in both sizes, Japanese in the small one; each round opens a new window, and the
    // picture's name carries language and width so that none overwrites another.
    for (const auto& [language, size] : {std::pair{QStringLiteral("de"), QSize(1024, 700)},
                                         std::pair{QStringLiteral("ja"), QSize(1024, 700)},
                                         std::pair{QStringLiteral("de"), QSize(1600, 1000)}}) {
        ProfileScreen* page = open(language, size);
        // A date is set so that its formatted text is part of the layout being checked.
        page->setBirthDate(QDate(2003, 7, 9));
        uitest::processEvents();
        const QImage shot = uitest::shoot(navigator_.get(), QStringLiteral("profile-%1-%2.png").arg(language).arg(size.width()));
        EXPECT_FALSE(shot.isNull());
        EXPECT_EQ(uitest::clippedTexts(navigator_.get()), QStringList()) << language.toStdString();
        // The texts come from the language set on the page's window, so the expected words change
        // with each round.
        const AppLocalizations& t = AppLocale::textsOf(page);
        // The title may be drawn in capitals or as written, so either form is accepted.
        EXPECT_TRUE(uitest::showsText(navigator_.get(), t.acctProfileTitle().toUpper()) || uitest::showsText(navigator_.get(), t.acctProfileTitle()));
        EXPECT_TRUE(part(page, "profile-athlete-section")->isVisible());
        EXPECT_TRUE(uitest::showsText(navigator_.get(), t.acctProfileRoleLabel()));
    }
}

} // namespace
