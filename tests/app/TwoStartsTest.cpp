// Two starts of the application itself, each in its own process with its own XDG
// folders, in the shapes a user can fall into where both would write the same file.
#include "app/DataInUseNotice.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr uid_t kOrdinaryUser = 65534;

// One run of the application on the given XDG folders.
class AppRun {
public:
    AppRun(const QString& home, const QString& dataHome, const QString& configHome, bool ordinaryUser)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        // The run is ended by a signal: what it holds then is no leak.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        if (ordinaryUser) {
            process_.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0)
                    _exit(10);
            });
        }
        process_.start(QStringLiteral(VK_APP_BINARY), {});
    }
    ~AppRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits for a line of the run's log holding `needle`.
    bool logged(const QString& needle)
    {
        return uitest::waitUntil(
            [&] {
                output_ += process_.readAll();
                return QString::fromUtf8(output_).contains(needle);
            },
            60s);
    }
    bool running() const { return process_.state() == QProcess::Running; }
    QString output() { return QString::fromUtf8(output_ += process_.readAll()); }

private:
    QProcess process_;
    QByteArray output_;
};

class TwoStartsTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        // Reachable by the ordinary user the folder cases run as.
        chmod(QFile::encodeName(root_.path()).constData(), 0711);
    }

    // A user's XDG folders: a data home and a config home, with the application's
    // folders in them made on demand.
    struct User {
        QString home, dataHome, configHome;
        QString data() const { return dataHome + QStringLiteral("/volley-kelm"); }
        QString config() const { return configHome + QStringLiteral("/volley-kelm"); }
        QString prefs() const { return config() + QStringLiteral("/preferences.json"); }
        QString databases() const { return data() + QStringLiteral("/databases"); }
        QString database() const { return databases() + QStringLiteral("/volley_kelm.db"); }
    };
    User user(const QString& name)
    {
        const QString home = root_.filePath(name);
        User u{home, home + QStringLiteral("/share"), home + QStringLiteral("/config")};
        QDir().mkpath(u.dataHome);
        QDir().mkpath(u.configHome);
        return u;
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hands everything under `home` to the ordinary user.
    static void giveAway(const QString& home)
    {
        QStringList all{home};
        for (int i = 0; i < all.size(); ++i) {
            ASSERT_EQ(lchown(QFile::encodeName(all[i]).constData(), kOrdinaryUser, kOrdinaryUser), 0);
            if (QFileInfo(all[i]).isDir() && !QFileInfo(all[i]).isSymLink()) {
                for (const QString& name : QDir(all[i]).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
                    all << QDir(all[i]).filePath(name);
            }
        }
    }

    QTemporaryDir root_;
};

// A link makes two settings or data folders share one file: the run that comes
// second is refused, whichever of the two it is, names the folder really shared,
// writes nothing, and leaves no folder made for nothing in its new data home.
TEST_F(TwoStartsTest, LinkedFilesAreLockedWhereTheyReallyLie)
{
    const QByteArray lions = R"({"app_language": "de", "teams_v1": "[{\"id\":\"t1\",\"teamName\":\"Lions\"}]"})";
    struct Shape {
        const char* name;
        bool ownerFirst;
        bool linkDatabases;  // else the preference file is linked
    } shapes[] = {
        {"preference file linked to another settings folder's, its owner first", true, false},
        {"preference file linked to another settings folder's, the link first", false, false},
        {"databases folder linked to another data folder's, its owner first", true, true},
        {"databases folder linked to another data folder's, the link first", false, true},
    };
    int n = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const User owner = user(QStringLiteral("owner%1").arg(n));
        const User linker = user(QStringLiteral("linker%1").arg(n++));
        writeFile(owner.prefs(), lions);
        chmod(QFile::encodeName(owner.prefs()).constData(), 0644);
        QString shared;
        if (shape.linkDatabases) {
            QDir().mkpath(owner.databases());
            QDir().mkpath(linker.data());
            ASSERT_TRUE(QFile::link(owner.databases(), linker.databases()));
            shared = owner.databases();
        } else {
            QDir().mkpath(linker.config());
            ASSERT_TRUE(QFile::link(owner.prefs(), linker.prefs()));
            shared = owner.config();
        }
        const User& first = shape.ownerFirst ? owner : linker;
        const User& second = shape.ownerFirst ? linker : owner;

        const bool firstHasPrefs = QFileInfo::exists(first.prefs());
        AppRun one(first.home, first.dataHome, first.configHome, false);
        // The database is opened after the lock is taken.
        ASSERT_TRUE(uitest::waitUntil([&] { return QFile::exists(first.database()); }, 60s)) << one.output().toStdString();
        ASSERT_TRUE(one.running());
        const bool secondDataExisted = QFileInfo::exists(second.data());

        AppRun two(second.home, second.dataHome, second.configHome, false);
        ASSERT_TRUE(two.logged(QStringLiteral("Avvio rifiutato: dati in uso in"))) << two.output().toStdString();
        EXPECT_TRUE(two.output().contains(shared)) << two.output().toStdString();
        // Waiting on its notice, having opened no store and made no folder.
        EXPECT_TRUE(two.running());
        EXPECT_FALSE(two.output().contains(QStringLiteral("SQLite"))) << two.output().toStdString();
        EXPECT_EQ(QFileInfo::exists(second.data()), secondDataExisted);
        // An existing preference file is the owner's alone from the first start on.
        if (firstHasPrefs) {
            struct stat info {};
            ASSERT_EQ(stat(QFile::encodeName(first.prefs()).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
}

// A data or settings folder its owner cannot list cannot be locked: each start is
// refused and says so, and nothing is written in it. Run as an ordinary user, since
// the superuser the tests may run as lists any folder.
TEST_F(TwoStartsTest, AFolderThatCannotBeLockedIsARefusal)
{
    for (const bool dataFolder : {true, false}) {
        SCOPED_TRACE(dataFolder ? "data folder" : "settings folder");
        const User u = user(dataFolder ? QStringLiteral("data-0300") : QStringLiteral("config-0300"));
        writeFile(u.prefs(), R"({"app_language": "ja"})");
        QDir().mkpath(u.data());
        const bool asRoot = geteuid() == 0;
        if (asRoot)
            giveAway(u.home);
        const QString locked = dataFolder ? u.data() : u.config();
        ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0300), 0);
        const QStringList before = QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // One start after the other: two at the same moment may also meet the other's
        // claim of the folder it could lock, held until its refusal lets go of it, and
        // then say "in use", which is a refusal as well.
        std::vector<std::unique_ptr<AppRun>> runs;
        for (int start = 0; start < 2; ++start) {
            runs.push_back(std::make_unique<AppRun>(u.home, u.dataHome, u.configHome, asRoot));
            AppRun& run = *runs.back();
            ASSERT_TRUE(run.logged(QStringLiteral("Avvio rifiutato: cartella non bloccabile"))) << run.output().toStdString();
            EXPECT_TRUE(run.output().contains(locked));
            EXPECT_TRUE(run.running());
        }
        EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_FALSE(QFileInfo::exists(u.database()));
        chmod(QFile::encodeName(locked).constData(), 0700);
    }
}

// A home folder that cannot be written, in which the data folder was never made: the
// start says that folder is missing and names the read-only folder that keeps it from
// being made, and leaves the home folder as it was.
TEST_F(TwoStartsTest, AReadOnlyHomeIsNamedAsWhatKeepsTheDataFolderFromBeingMade)
{
    const QString home = root_.filePath(QStringLiteral("read-only-home"));
    ASSERT_TRUE(QDir().mkpath(home));
    // Not the ordinary user's, so not writable by the run that becomes him; a run of
    // the tests' own user is held by the mode.
    ASSERT_EQ(chmod(QFile::encodeName(home).constData(), 0555), 0);
    const QString data = home + QStringLiteral("/.local/share/volley-kelm");
    AppRun run(home, home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config"), geteuid() == 0);
    ASSERT_TRUE(run.logged(QStringLiteral("Avvio rifiutato: cartella non creabile"))) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains(data + QStringLiteral(" (sola lettura: ") + home + QLatin1Char(')')))
        << run.output().toStdString();
    EXPECT_TRUE(run.running());
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    chmod(QFile::encodeName(home).constData(), 0700);
}

// The notice of a folder that cannot be locked names it, in the chosen language, and,
// for a folder that could not be made, the read-only folder that would hold it.
TEST_F(TwoStartsTest, TheRefusalSaysWhyInTheChosenLanguage)
{
    const QString prefs = configDir() + QStringLiteral("/preferences.json");
    const QString home = dataDir() + QStringLiteral("/home");
    const QString folder = home + QStringLiteral("/.local/share/volley-kelm");
    for (const char* language : {"en", "de", "ja"}) {
        writeFile(prefs, QByteArray(R"({"app_language": ")") + language + "\"}");
        const AppLocalizations& t = DataInUseNotice::textsFor(prefs);
        const struct {
            const char* name;
            QString readOnlyParent;
            QString body;
        } cases[] = {
            {"data-lock-failed", {}, t.appDataLockFailedBody(folder)},
            {"data-folder-not-creatable", home, t.appDataFolderNotCreatableBody(folder, home)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            std::unique_ptr<AlertDialog> dialog(
                DataInUseNotice::create(t, DataFolderLock::Claim::unavailable, folder, c.readOnlyParent));
            dialog->open();
            uitest::processEvents();
            const QString shown = dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text();
            EXPECT_EQ(shown, c.body);
            EXPECT_TRUE(shown.contains(folder));
            // The read-only folder is named on its own, not only as the start of the missing one.
            EXPECT_EQ(shown.count(home) > 1, !c.readOnlyParent.isEmpty());
            EXPECT_EQ(dialog->windowTitle(), t.appDataLockFailedTitle());
            EXPECT_TRUE(uitest::renderToPng(dialog.get(), uitest::screenshotDir() + QLatin1Char('/') + QLatin1String(c.name)
                                                               + QLatin1Char('-') + QString::fromLatin1(language)
                                                               + QStringLiteral(".png")));
        }
        EXPECT_NE(t.appDataLockFailedTitle(), t.appDataInUseTitle());
    }
}

} // namespace
