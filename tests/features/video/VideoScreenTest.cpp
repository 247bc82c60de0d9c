/*
 * Drives VideoScreen inside a real window, navigator, notice host and database, with a recording
 * browser launcher and a scripted file dialog in place of the desktop's own. Tests that need a
 * video set its URL on the shared match before they call open(), which wraps the match in one
 * OpenMatch and pushes a screen. They then check the body the screen chose, the URL read back from
 * the database, the notice shown and the number of change signals. The last test goes further and
 * plays a generated clip through QMediaPlayer.
 */
#include "features/video/VideoScreen.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/persistence/TeamsService.h"
#include "platform/FileDialogs.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

class VideoScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // Both modes are reached through static calls, so a mode switched on by one test would
        // still hold in the next without these resets.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        // The follower test adds a guest entry with the same team id t1, so the two ids have to
        // stay in step.
        ASSERT_EQ(TeamsService::replaceAll({TeamProfile::make(QStringLiteral("Falcons"), {}, QStringLiteral("t1"))},
                                           QStringLiteral("t1")),
                  WriteResult::saved);
        match_ = std::make_shared<Match>();
        match_->ourTeamName = QStringLiteral("Falcons");
        match_->opponentName = QStringLiteral("Eagles");
        match_->date = DateTime::fromParts(2025, 11, 14, 20, 30);
        // storedUrl() looks the match up by its id and dereferences the result, so the row has to
        // exist before a test reads it back.
        ASSERT_EQ(DatabaseManager::saveMatch(*match_), WriteResult::saved);

        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // The raw pointer is taken before ownership moves to the static instance. Tests read the
        // opened links and set the outcome through it, which works only as long as that instance
        // stays installed.
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        dialogs_ = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));

        window_ = std::make_unique<QWidget>();
        window_->resize(900, 640);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav_ = new PageNavigator(window_.get());
        // The root page does not count towards depth(): the removal test expects 0 once its screen
        // has gone and only this label is left.
        nav_->setRoot(new QLabel(QStringLiteral("archive")));
        layout->addWidget(nav_);
        host_ = NoticeHost::install(window_.get());
        // A child widget reports isVisible() only when its ancestors are shown, and the link
        // dialog test relies on that call.
        window_->show();
    }

    void TearDown() override
    {
        // The window goes first, so its child widgets are destroyed while the launcher, the file
        // dialogs and the database are still in place.
        window_.reset();
        UrlLauncher::setInstance(nullptr);
        FileDialogs::setInstance(nullptr);
        DatabaseManager::close();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // Creates the OpenMatch on the first call only, so several screens in one test share it and
    // changes_ is fed by a single connection. The returned pointer does not own the screen: it
    // must not be used after a pop or after the screen has closed itself.
    VideoScreen* open(std::optional<int> startSecond = std::nullopt)
    {
        if (!owner_) {
            owner_ = std::make_shared<OpenMatch>(match_);
            QObject::connect(owner_.get(), &OpenMatch::changed, [this] { ++changes_; });
        }
        auto* screen = new VideoScreen(owner_, startSecond, nav_);
        nav_->push(screen);
        // Lets pending events run, so that callers see the screen after its first round of work.
        uitest::processEvents();
        return screen;
    }

    // Reads the database and not match_, so a test can tell a saved URL from one that was changed
    // only in memory. Gives nullopt when the stored match has no video.
    std::optional<QString> storedUrl() { return DatabaseManager::getMatch(*match_->id)->videoUrl; }

    // A notice either holds a FeedbackCard, whose label texts are joined with line breaks, or is
    // plain text. With a card the title and message arrive together, so tests look for a part with
    // contains(). Without a current notice the result is an empty string.
    QString noticeText()
    {
        if (!host_->current())
            return {};
        if (auto* card = host_->current()->findChild<FeedbackCard*>()) {
            QStringList texts;
            for (auto* label : card->findChildren<QLabel*>())
                texts << label->text();
            return texts.join(u'\n');
        }
        return host_->current()->text();
    }

    std::shared_ptr<Match> match_;
    std::unique_ptr<QWidget> window_;
    // The four raw pointers from here on own nothing: the window's widget tree or the static
    // instances do.
    PageNavigator* nav_ = nullptr;
    NoticeHost* host_ = nullptr;
    RecordingUrlLauncher* launcher_ = nullptr;
    ScriptedFileDialogs* dialogs_ = nullptr;
    std::shared_ptr<OpenMatch> owner_;
    // Number of OpenMatch::changed signals since the start of the test, or since the test set it
    // back to 0.
    int changes_ = 0;
};

TEST_F(VideoScreenTest, ServiceLinkShowsTheThumbnailViewAndOpensTheBrowser)
{
    // The time parameter is part of the test: the browser must receive the link with t=5 still in
    // it.
    match_->videoUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5");
    VideoScreen* screen = open();
    EXPECT_EQ(screen->body(), VideoScreen::Body::service);
    auto* title = screen->findChild<QLabel*>(QStringLiteral("videoTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), AppLocale::texts().mainMatchTitle(QStringLiteral("Falcons"), QStringLiteral("Eagles")));
    // Plain text keeps a team name that contains markup characters from being drawn as rich text.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);

    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("videoWatch")), Qt::LeftButton);
    // An assertion and not an expectation, because the next line reads element 0.
    ASSERT_EQ(launcher_->opened.size(), 1u);
    EXPECT_EQ(launcher_->opened[0], QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5")));

    // A failed launch tells the user.
    launcher_->succeed = false;
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("videoWatch")), Qt::LeftButton);
    EXPECT_TRUE(noticeText().contains(AppLocale::texts().archVideoCantOpenLink()));
    uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/video-service-it.png"));
}

TEST_F(VideoScreenTest, MissingOrForeignLocalFilesShowTheErrorView)
{
    // Three kinds of path that cannot be played here: an absolute path with no file behind it, a
    // Windows network share and an smb address.
    for (const char* stored : {"/nowhere/match.mp4", "\\\\host\\share\\a.mp4", "smb://host/a.mp4"}) {
        match_->videoUrl = QString::fromUtf8(stored);
        VideoScreen* screen = open();
        EXPECT_EQ(screen->body(), VideoScreen::Body::error) << stored;
        EXPECT_EQ(screen->errorText(), AppLocale::texts().archVideoCantPlay()) << stored;
        // Takes the screen off again so that each pass starts from the root page.
        nav_->pop();
    }
}

TEST_F(VideoScreenTest, NoVideoGivesAnEmptyBody)
{
    // SetUp leaves videoUrl unset, which is the case wanted here.
    EXPECT_EQ(open()->body(), VideoScreen::Body::empty);
}

TEST_F(VideoScreenTest, LinkDialogStoresOnlyServiceLinks)
{
    match_->videoUrl = QStringLiteral("/home/me/match.mp4");
    VideoScreen* screen = open();
    QWidget* dialog = screen->showYouTubeDialog();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("videoLinkField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("/home/me/match.mp4"));  // starts with the stored path
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("videoLinkSave"));
    // The local path is saved unchanged. It is no service link, so the dialog must stay open and
    // explain the refusal.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(noticeText().contains(AppLocale::texts().archVideoInvalidUrl()));

    // The blanks around the link are deliberate: the stored URL below has to come back without
    // them.
    field->setText(QStringLiteral("  https://youtu.be/dQw4w9WgXcQ  "));
    QTest::mouseClick(save, Qt::LeftButton);
    uitest::processEvents();
    EXPECT_EQ(storedUrl(), QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
    // Two clicks on save but one change, which shows that the refused attempt signalled nothing.
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(screen->body(), VideoScreen::Body::service);
}

TEST_F(VideoScreenTest, PickingAFileInACacheFolderWarnsOfATemporaryCopy)
{
    const QString dir = tempPath(QStringLiteral("App/Cache"));
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/clip.mp4"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists but holds no bytes. That is enough, as the test checks storing and warning,
    // not playback.
    file.close();
    dialogs_->nextOpen = file.fileName();
    VideoScreen* screen = open();
    screen->handleMenuAction(QStringLiteral("change_local"));
    uitest::processEvents();
    EXPECT_EQ(storedUrl(), file.fileName());
    EXPECT_TRUE(dialogs_->lastFilter.contains(QStringLiteral("*.mp4")));
    EXPECT_EQ(noticeText(), AppLocale::texts().archVideoTempCopy());
    // The warning stays for six seconds, and the duration is read from the host because the text
    // alone would not show it.
    EXPECT_EQ(host_->currentDuration(), std::chrono::milliseconds(6000));

    // Dismissing the dialog changes nothing.
    dialogs_->nextOpen.reset();
    // The successful pick above has already counted, so the counter starts again to measure the
    // dismissed dialog alone.
    changes_ = 0;
    screen->handleMenuAction(QStringLiteral("change_local"));
    EXPECT_EQ(changes_, 0);
}

TEST_F(VideoScreenTest, RemovingTheVideoClosesTheScreenOnce)
{
    match_->videoUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    // SetUp saved the match without a video. Unless the URL is saved here, the empty storedUrl()
    // at the end would hold even if removal did nothing.
    ASSERT_EQ(DatabaseManager::saveMatch(*match_), WriteResult::saved);
    VideoScreen* screen = open();
    // QPointer turns null when the screen is destroyed, so it can be asked after the click, when
    // the raw pointer may dangle.
    QPointer<VideoScreen> alive(screen);
    screen->handleMenuAction(QStringLiteral("remove"));
    uitest::processEvents();
    auto* dialog = screen->findChild<QDialog*>(QStringLiteral("videoRemoveDialog"));
    ASSERT_NE(dialog, nullptr);
    QAbstractButton* yes = nullptr;
    // The button is found by its label, which the dialog shows in capitals, hence toUpper(). If no
    // label matches, the assertion below stops the test before the click.
    for (auto* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->text() == AppLocale::texts().commonRemove().toUpper())
            yes = b;
    }
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    uitest::processEvents();
    EXPECT_FALSE(storedUrl().has_value());
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(nav_->depth(), 0);
}

TEST_F(VideoScreenTest, AFollowedCopyCannotChangeItsVideo)
{
    // A follower entry for t1 is what turns read-only mode on. The assertion after it makes sure
    // the rest does not run in a writable state, where it would test something else.
    ASSERT_EQ(GuestTeamsService::add([] {
        GuestTeam g;
        g.teamId = QStringLiteral("t1");
        g.mode = GuestMode::follower;
        return g;
    }()),
              WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    match_->videoUrl = QStringLiteral("/nowhere/a.mp4");
    VideoScreen* screen = open();
    EXPECT_FALSE(screen->menuEnabled());
    // The scripted dialog would hand over a file if it were opened, so an unchanged counter shows
    // that the button is blocked and not merely that nothing was picked.
    dialogs_->nextOpen = QStringLiteral("/tmp/x.mp4");
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("videoPickOther")), Qt::LeftButton);
    EXPECT_EQ(changes_, 0);
    // Calls the action directly, past the disabled menu, to show that the action itself refuses as
    // well.
    screen->handleMenuAction(QStringLiteral("remove"));
    EXPECT_EQ(screen->findChild<QDialog*>(QStringLiteral("videoRemoveDialog")), nullptr);
}

TEST_F(VideoScreenTest, ScreenshotsInTwoLanguages)
{
    match_->videoUrl = QStringLiteral("/nowhere/a.mp4");
    for (const char* lang : {"de", "ja"}) {
        AppLocale::setContextLanguage(window_.get(), QString::fromLatin1(lang));
        VideoScreen* screen = open();
        // The expected text comes from the catalog of the language set on the window, since that
        // setting does not change the language in effect for the application.
        EXPECT_EQ(screen->errorText(), lookupAppLocalizations(QString::fromLatin1(lang)).archVideoCantPlay());
        EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/video-error-%1.png")
                                                                                 .arg(QString::fromLatin1(lang))));
        nav_->pop();
    }
}

// A real clip of five seconds, made with the GStreamer test source.
QString makeClip(const QString& path)
{
    QProcess gst;
    // 125 frames at 25 per second give the 5 seconds that the positions in the next test depend
    // on.
    gst.start(QStringLiteral("gst-launch-1.0"),
        { QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=125"), QStringLiteral("!"),
            QStringLiteral("video/x-raw,width=160,height=120,framerate=25/1"), QStringLiteral("!"),
            QStringLiteral("vp8enc"), QStringLiteral("deadline=1"), QStringLiteral("!"), QStringLiteral("webmmux"),
            QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path });
    // waitForFinished() is also false when the program cannot be started, so a missing tool, a run
    // over 30 seconds and a failing exit code all end in an empty path.
    if (!gst.waitForFinished(30000) || gst.exitCode() != 0)
        return {};
    return path;
}

TEST_F(VideoScreenTest, ALocalClipOpenedAtASecondPlaysFromThatSecond)
{
    const QString clip = makeClip(tempPath(QStringLiteral("clip.webm")));
    ASSERT_FALSE(clip.isEmpty()) << "gst-launch-1.0 could not make the clip";
    match_->videoUrl = clip;
    for (const char* lang : { "de", "ja" }) {
        AppLocale::setContextLanguage(window_.get(), QString::fromLatin1(lang));
        VideoScreen* screen = open(3);
        // Loading runs asynchronously, so the body is polled for up to ten seconds until it leaves
        // the loading state.
        ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->body() != VideoScreen::Body::loading; }, 10000));
        ASSERT_EQ(screen->body(), VideoScreen::Body::player) << screen->errorText().toStdString();
        QMediaPlayer* player = screen->player();
        // Played from the start, the position would pass through the first three seconds.
        QList<qint64> skipped;
        // Positions below 1000 are tolerated because the player may report 0 before the seek takes
        // effect, and the limit of 2900 leaves 100 ms for a seek that lands slightly early. The
        // screen is the context object, so the connection ends with it and the lambda does not
        // outlive the list it refers to.
        QObject::connect(player, &QMediaPlayer::positionChanged, screen, [&skipped](qint64 ms) {
            if (ms >= 1000 && ms < 2900)
                skipped << ms;
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [player] { return player->playbackState() == QMediaPlayer::PlayingState && player->position() >= 3000; },
            10000))
            << "position " << player->position();
        // The clip ends at 5000 ms, so a position under 4900 shows that playback is still on its
        // way and did not jump to the end.
        EXPECT_LT(player->position(), 4900);
        EXPECT_EQ(skipped, QList<qint64>());
        EXPECT_TRUE(uitest::renderToPng(window_.get(),
            uitest::screenshotDir() + QStringLiteral("/video-clip-%1.png").arg(QString::fromLatin1(lang))));
        nav_->pop();
        uitest::processEvents();
    }
}

} // namespace
