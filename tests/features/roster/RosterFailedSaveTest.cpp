// A roster change the settings file cannot keep (its folder turned read-only): the
// screen says where, and shows the roster as it is stored.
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

class RosterFailedSaveTest : public VkTest {
protected:
    void TearDown() override
    {
        if (!folder_.isEmpty())
            chmod(QFile::encodeName(folder_).constData(), 0755);
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    QString folder_;
};

// Permissions do not bind the superuser the tests may run as: the check runs in a
// child process under an ordinary user.
TEST_F(RosterFailedSaveTest, AddingAPlayerToAReadOnlySettingsFolderNamesItAndKeepsTheStoredRoster)
{
    DemoMode::resetForTests();
    ReadOnlyMode::resetForTests();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    folder_ = root.path() + QStringLiteral("/settings");
    ASSERT_TRUE(QDir().mkpath(folder_));
    const QString file = folder_ + QStringLiteral("/preferences.json");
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
    Preferences::setStore(nullptr);

    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    chmod(QFile::encodeName(shots.path()).constData(), 0777);
    // Reachable for the ordinary user, writable by nobody.
    for (QString dir = root.path(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath(); dir = QFileInfo(dir).path())
        chmod(QFile::encodeName(dir).constData(), 0755);
    chmod(QFile::encodeName(file).constData(), 0444);
    chmod(QFile::encodeName(folder_).constData(), 0555);

    const pid_t pid = fork();
    if (pid == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        int failures = 0;
        const auto check = [&failures](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(file));
        for (const char* language : {"en", "de", "ja"}) {
            AppLocale::select(QString::fromLatin1(language));
            auto app = std::make_unique<VolleyKelmApp>(MainFlowServices{}, MainFlowScreens::standard());
            app->resize(1008, 652);
            app->show();
            uitest::processEvents();
            check(app->flow()->openArea(QStringLiteral("roster"), {}), "roster opens");
            uitest::processEvents();
            auto* screen = qobject_cast<RosterScreen*>(app->navigator()->top());
            check(screen != nullptr, "roster on top");
            if (!screen)
                break;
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
            QTest::keyClicks(form->firstNameField(), QStringLiteral("Lia"));
            QTest::keyClicks(form->numberField(), QStringLiteral("9"));
            form->saveButton()->click();
            uitest::processEvents();

            const AppLocalizations& t = AppLocale::textsOf(screen);
            NoticeHost* host = app->notices();
            const QString said = host && host->current() ? host->current()->text() : QString();
            check(said == t.archSettingsFolderReadOnly(QDir::toNativeSeparators(folder_)), "the notice names the folder");
            if (said != t.archSettingsFolderReadOnly(QDir::toNativeSeparators(folder_)))
                std::fprintf(stderr, "notice: %s\n", qPrintable(said));
            check(cards() == 1, "the roster shows what is stored");
            check(!uitest::showsText(screen->content(), QStringLiteral("Lia")), "the unsaved player is not listed");
            check(TeamsService::loadActive() && TeamsService::loadActive()->players.size() == 1, "nothing stored");
            check(uitest::renderToPng(app.get(), shots.path() + QStringLiteral("/roster-read-only-settings-")
                                                     + QString::fromLatin1(language) + QStringLiteral(".png")),
                  "screenshot");
            app.reset();
            uitest::processEvents();
        }
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the read-only run";
    for (const QString& name : QDir(shots.path()).entryList(QDir::Files)) {
        QFile::remove(uitest::screenshotDir() + u'/' + name);
        QFile::copy(shots.filePath(name), uitest::screenshotDir() + u'/' + name);
    }
    // The file is as it was: one player.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(file));
    ASSERT_TRUE(TeamsService::loadActive().has_value());
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1);
}

} // namespace
