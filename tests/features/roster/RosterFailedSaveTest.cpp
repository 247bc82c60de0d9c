// A roster change the settings file cannot keep (its folder turned read-only): the
// screen says where, and shows the roster as it is stored.
#include "app/LateWriteNotice.h"
#include "app/VolleyKelmApp.h"
#include "features/roster/PlayerFormSheet.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Has no SetUp of its own: the helper below prepares everything, because the one test runs it
// twice with different stores.
class RosterFailedSaveTest : public VkTest {
protected:
    void TearDown() override
    {
        // Gives the folder its write permission back even when the helper stopped early at a
        // failed assertion. The path is empty if it never got that far. The folder may already be
        // gone with its temporary root, so the result of chmod is not looked at.
        if (!folder_.isEmpty())
            chmod(QFile::encodeName(folder_).constData(), 0755);
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // Filled by the helper through a reference as soon as the path is known, so that TearDown has
    // it whatever happens afterwards.
    QString folder_;
};

// Permissions do not bind the superuser the tests may run as: the check runs in a
// child process under an ordinary user. The file is written as the application writes
// it, behind the window (the save is taken at once and refused later), and as a caller
// that waits for it does.
void addPlayerToAReadOnlySettingsFolder(QString& folder, JsonFilePreferenceStore::Writing writing)
{
    // Reset here because the helper runs twice within one test and each run must start from the
    // same state.
    DemoMode::resetForTests();
    ReadOnlyMode::resetForTests();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    folder = root.path() + QStringLiteral("/settings");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/preferences.json");
    // The starting roster is stored while the folder can still be written. Its single player is
    // the count that the child, and the parent at the end, expect to find again.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(file));
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    auto team = TeamsService::create(QStringLiteral("Falcons"));
    ASSERT_TRUE(team.has_value());
    TeamPlayer anna;
    anna.id = QStringLiteral("p7");
    anna.number = 7;
    anna.firstName = QStringLiteral("Anna");
    anna.lastName = QStringLiteral("Rossi");
    ASSERT_EQ(TeamsService::save(team->copyWith({.players = QList<TeamPlayer>{anna}})), WriteResult::saved);
    // Lets go of the parent's store before permissions change and the process forks; the child
    // opens the file anew with the writing mode under test.
    Preferences::setStore(nullptr);

    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    // The child may run as another user and still has to leave its screenshots here.
    chmod(QFile::encodeName(shots.path()).constData(), 0777);
    // Reachable for the ordinary user, writable by nobody.
    for (QString dir = root.path(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath(); dir = QFileInfo(dir).path())
        chmod(QFile::encodeName(dir).constData(), 0755);
    // Closing the file alone would not be enough: whoever may write to the folder can put a new
    // file in place of the old one. Without write permission on the folder, nothing can be created
    // or renamed in it.
    chmod(QFile::encodeName(file).constData(), 0444);
    chmod(QFile::encodeName(folder).constData(), 0555);

    // The child works on a copy of the process, so test failures recorded there would never reach
    // the parent. It counts its own failures, prints them to stderr and reports the number as its
    // exit status.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is given up before the user, since a process that is no longer the superuser
        // may not change its group. An ordinary user skips both calls.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        int failures = 0;
        const auto check = [&failures](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(file, writing));
        for (const char* language : {"en", "de", "ja"}) {
            AppLocale::select(QString::fromLatin1(language));
            auto app = std::make_unique<VolleyKelmApp>(MainFlowServices{}, MainFlowScreens::standard());
            // Needed for the background run, where the save is accepted first and the refusal
            // comes after the form has closed. It is uninstalled below before the application it
            // was given is destroyed.
            LateWriteNotice::install(app.get());
            app->resize(1008, 652);
            app->show();
            app->activateWindow();
            uitest::processEvents();
            check(app->flow()->openArea(QStringLiteral("roster"), {}), "roster opens");
            uitest::processEvents();
            auto* screen = qobject_cast<RosterScreen*>(app->navigator()->top());
            check(screen != nullptr, "roster on top");
            // check() only counts, so a missing screen has to end the loop here before the pointer
            // is used.
            if (!screen)
                break;
            // Counts cards that would show if the screen itself did. Hidden cards may still be
            // among the children and must not be counted.
            const auto cards = [screen] {
                int shown = 0;
                for (QWidget* card : screen->content()->findChildren<QWidget*>(QStringLiteral("rosterPlayerCard")))
                    shown += card->isVisibleTo(screen) ? 1 : 0;
                return shown;
            };
            check(cards() == 1, "one player listed");
            screen->addPlayerButton()->click();
            PlayerFormSheet* form = nullptr;
            const bool opened = uitest::waitUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* hit = qobject_cast<PlayerFormSheet*>(w);
                    if (hit && hit->objectName() == QStringLiteral("playerFormSheet") && hit->isVisible())
                        form = hit;
                }
                return form != nullptr;
            });
            check(opened && form != nullptr, "the player form opens");
            if (!form)
                break;
            // Keys go to whichever field has the focus, so it is moved before each text. Number 9
            // is free beside Anna's 7, so the form has no reason of its own to refuse the player.
            windowkeys::Keyboard keys;
            form->firstNameField()->setFocus();
            keys.type(QStringLiteral("Beta"));
            form->lastNameField()->setFocus();
            keys.type(QStringLiteral("Zwei"));
            form->numberField()->setFocus();
            keys.type(QStringLiteral("9"));
            form->saveButton()->click();

            const AppLocalizations& t = AppLocale::textsOf(screen);
            NoticeHost* host = app->notices();
            // The roster's own notice, or the feedback card of one told after the write.
            const auto notice = [host] {
                if (!host || !host->current())
                    return QString();
                const auto* card = host->current()->findChild<FeedbackCard*>();
                return card ? card->message() : host->current()->text();
            };
            // Written behind the window, the refusal comes a moment later.
            check(uitest::waitUntil([&] { return !notice().isEmpty() && cards() == 1; }), "the refusal is shown");
            // Read once, so that the check and the line printed on failure speak of the same text.
            const QString said = notice();
            check(said == t.archSettingsFolderReadOnly(QDir::toNativeSeparators(folder)), "the notice names the folder");
            if (said != t.archSettingsFolderReadOnly(QDir::toNativeSeparators(folder)))
                std::fprintf(stderr, "notice: %s\n", qPrintable(said));
            check(cards() == 1, "the roster shows what is stored");
            check(!uitest::showsText(screen->content(), QStringLiteral("Zwei")), "the unsaved player is not listed");
            check(uitest::showsText(screen->content(), t.teamRosterHeaderTotal(1)), "the header counts what is stored");
            check(TeamsService::loadActive() && TeamsService::loadActive()->players.size() == 1, "nothing stored");
            check(uitest::renderToPng(app.get(), shots.path() + QStringLiteral("/roster-read-only-settings-")
                                                     + QString::fromLatin1(language) + QStringLiteral(".png")),
                  "screenshot");
            LateWriteNotice::uninstall();
            app.reset();
            uitest::processEvents();
        }
        // _exit() ends the child at once, without the exit handlers and static destructors copied
        // from the test program. Zero means that no check failed.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False when a signal ended the child, in which case there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the read-only run";
    for (const QString& name : QDir(shots.path()).entryList(QDir::Files)) {
        // QFile::copy() does not overwrite, so a picture left by an earlier run is removed first.
        // The second run of this test replaces the pictures of the first in the same way.
        QFile::remove(uitest::screenshotDir() + u'/' + name);
        QFile::copy(shots.filePath(name), uitest::screenshotDir() + u'/' + name);
    }
    // The file is as it was: one player.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(file));
    // A new store reads the file from disk, which shows what was really kept and not what the
    // child held in memory.
    ASSERT_TRUE(TeamsService::loadActive().has_value());
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1);
    // Reopened while the temporary root still exists, so that its destructor can delete the file
    // inside.
    chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(RosterFailedSaveTest, AddingAPlayerToAReadOnlySettingsFolderNamesItAndKeepsTheStoredRoster)
{
    {
        // The block ends this trace together with the first run, so failures of the second carry
        // only their own label.
        SCOPED_TRACE("written behind the window");
        addPlayerToAReadOnlySettingsFolder(folder_, JsonFilePreferenceStore::Writing::inBackground);
    }
    SCOPED_TRACE("waited for");
    addPlayerToAReadOnlySettingsFolder(folder_, JsonFilePreferenceStore::Writing::waited);
}

} // namespace
