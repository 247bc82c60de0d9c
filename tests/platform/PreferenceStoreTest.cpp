#include "platform/PreferenceStore.h"

#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <future>
#include <limits>
#include <semaphore>
#include <sys/stat.h>
#include <thread>

namespace {

class PreferenceFileTest : public VkTest {
protected:
    QString path() const { return tempPath(QStringLiteral("prefs/preferences.json")); }
};

TEST_F(PreferenceFileTest, ValuesSurviveARestart)
{
    {
        JsonFilePreferenceStore store(path());
        EXPECT_TRUE(store.setString(QStringLiteral("app_language"), QStringLiteral("de")));
        EXPECT_TRUE(store.setBool(QStringLiteral("flag_v1"), true));
        EXPECT_TRUE(store.setInt(QStringLiteral("count_v1"), 1234567890123LL));
        EXPECT_TRUE(store.setDouble(QStringLiteral("ratio_v1"), 0.25));
        EXPECT_TRUE(store.setStringList(QStringLiteral("list_v1"), {QStringLiteral("a"), QStringLiteral("ü")}));
        EXPECT_TRUE(store.setString(QStringLiteral("gone_v1"), QStringLiteral("x")));
        EXPECT_TRUE(store.remove(QStringLiteral("gone_v1")));
        EXPECT_FALSE(store.setDouble(QStringLiteral("nan_v1"), std::nan("")));
    }
    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("app_language")), QStringLiteral("de"));
    EXPECT_EQ(reopened.getBool(QStringLiteral("flag_v1")), true);
    EXPECT_EQ(reopened.getInt(QStringLiteral("count_v1")), 1234567890123LL);
    EXPECT_EQ(reopened.getDouble(QStringLiteral("ratio_v1")), 0.25);
    EXPECT_EQ(reopened.getStringList(QStringLiteral("list_v1")), (QStringList{QStringLiteral("a"), QStringLiteral("ü")}));
    EXPECT_FALSE(reopened.contains(QStringLiteral("gone_v1")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("nan_v1")));
    // A value of another type is not served as the asked type.
    EXPECT_FALSE(reopened.getBool(QStringLiteral("app_language")).has_value());
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(PreferenceFileTest, InterruptedWriteLeavesThePreviousFileReadable)
{
    JsonFilePreferenceStore store(path());
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[1,2,3]")));
    store.setWriteHook([](const QByteArray&) { return false; });
    EXPECT_FALSE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[]")));
    // The failed write is not served from memory either.
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1,2,3]"));

    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("teams_v1")), QStringLiteral("[1,2,3]"));
}

TEST_F(PreferenceFileTest, UnreadableFileIsSetAsideBeforeBeingReplaced)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();

    JsonFilePreferenceStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    ASSERT_TRUE(store.setBool(QStringLiteral("x_v1"), true));
    QFile aside(path() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST_F(PreferenceFileTest, FacadeServesTheInstalledStore)
{
    EXPECT_TRUE(Preferences::store().setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(prefs().getString(QStringLiteral("k")), QStringLiteral("v"));
    prefs().setFailWrites(true);
    EXPECT_FALSE(Preferences::store().setString(QStringLiteral("k"), QStringLiteral("w")));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PreferenceFileTest, FilesOverTheCapsAreSetAsideAtStartAndNothingCrashes)
{
    const QByteArray tooLarge = "{\"k\":\"" + QByteArray(JsonFilePreferenceStore::kMaxFileBytes, 'a') + "\"}";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"deeply nested value", "{\"teams_v1\":" + QByteArray(20000, '[') + QByteArray(20000, ']') + "}"},
        {"larger than the cap", tooLarge},
        {"not an object", "[1,2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        writeFile(path(), c.bytes);
        JsonFilePreferenceStore store(path());
        EXPECT_TRUE(store.keys().isEmpty());
        ASSERT_EQ(store.setAsideAtStart(), path() + QStringLiteral(".unreadable"));
        EXPECT_EQ(readFile(*store.setAsideAtStart()), c.bytes);
        EXPECT_TRUE(store.setBool(QStringLiteral("x_v1"), true));
        EXPECT_EQ(JsonFilePreferenceStore(path()).getBool(QStringLiteral("x_v1")), true);
    }
}

TEST_F(PreferenceFileTest, AFileOfGigabytesIsMovedAsideByItsSizeWithoutBeingReadOrCopied)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sparse: 2 GB that take no room and would take minutes to hash or copy.
        ASSERT_TRUE(f.resize(2LL * 1024 * 1024 * 1024));
    }
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path()).constData(), &before), 0);

    JsonFilePreferenceStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    ASSERT_EQ(store.setAsideAtStart(), path() + QStringLiteral(".unreadable"));
    // The same file under its new name (renamed, not copied), and no second one.
    struct stat aside {};
    ASSERT_EQ(stat(QFile::encodeName(*store.setAsideAtStart()).constData(), &aside), 0);
    EXPECT_EQ(aside.st_ino, before.st_ino);
    EXPECT_EQ(aside.st_size, before.st_size);
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_TRUE(store.setBool(QStringLiteral("x_v1"), true));
    EXPECT_EQ(JsonFilePreferenceStore(path()).getBool(QStringLiteral("x_v1")), true);
}

TEST_F(PreferenceFileTest, StagedChangesAreSeenAtOnceAndWrittenTogetherOrNotAtAll)
{
    JsonFilePreferenceStore store(path());
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[1]")));
    ASSERT_TRUE(store.setString(QStringLiteral("gone_v1"), QStringLiteral("x")));
    const QByteArray before = readFile(path());

    store.beginStaging();
    EXPECT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[2]")));
    EXPECT_TRUE(store.remove(QStringLiteral("gone_v1")));
    EXPECT_TRUE(store.setInt(QStringLiteral("count_v1"), 3));
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[2]"));
    EXPECT_FALSE(store.contains(QStringLiteral("gone_v1")));
    EXPECT_EQ(store.keys().size(), 2);
    EXPECT_EQ(store.stagedChanges().size(), 3u);
    EXPECT_EQ(readFile(path()), before);
    store.discardStaged();
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1]"));
    EXPECT_TRUE(store.contains(QStringLiteral("gone_v1")));

    // A commit that cannot be written keeps nothing of it, in memory or on disk.
    store.beginStaging();
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[2]")));
    store.setWriteHook([](const QByteArray&) { return false; });
    EXPECT_FALSE(store.commitStaged());
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1]"));
    EXPECT_EQ(readFile(path()), before);

    store.setWriteHook({});
    store.beginStaging();
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[2]")));
    ASSERT_TRUE(store.remove(QStringLiteral("gone_v1")));
    ASSERT_TRUE(store.commitStaged());
    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("teams_v1")), QStringLiteral("[2]"));
    EXPECT_FALSE(reopened.contains(QStringLiteral("gone_v1")));
}

// A restore takes its staged changes over and writes them later, on a worker: the
// file is then byte for byte what committing the staging would have written (each
// key in its place, new keys last), and a write that fails keeps nothing.
TEST_F(PreferenceFileTest, ChangesTakenFromTheStagingAreWrittenAsTheirCommitWouldWriteThem)
{
    const QString committedPath = tempPath(QStringLiteral("committed/preferences.json"));
    const auto stage = [](PreferenceStore& store) {
        store.beginStaging();
        EXPECT_TRUE(store.setString(QStringLiteral("b_v1"), QStringLiteral("replaced")));
        EXPECT_TRUE(store.remove(QStringLiteral("c_v1")));
        EXPECT_TRUE(store.setString(QStringLiteral("new_v1"), QStringLiteral("first")));
        EXPECT_TRUE(store.remove(QStringLiteral("new_v1")));
        EXPECT_TRUE(store.setInt(QStringLiteral("later_v1"), 7));
        EXPECT_TRUE(store.setString(QStringLiteral("new_v1"), QStringLiteral("again")));
        EXPECT_TRUE(store.setString(QStringLiteral("a_v1"), QString(4096, QLatin1Char('a'))));
    };
    for (const QString& file : {path(), committedPath}) {
        JsonFilePreferenceStore store(file);
        for (const char* key : {"a_v1", "b_v1", "c_v1", "d_v1"})
            ASSERT_TRUE(store.setString(QString::fromLatin1(key), QStringLiteral("old")));
    }
    const QByteArray before = readFile(path());
    JsonFilePreferenceStore committed(committedPath);
    stage(committed);
    ASSERT_TRUE(committed.commitStaged());

    JsonFilePreferenceStore store(path());
    stage(store);
    std::vector<PreferenceStore::Change> taken = store.takeStaged();
    EXPECT_EQ(taken.size(), 5u);
    // Taken over, the changes are no longer seen: the store reads what it holds.
    EXPECT_FALSE(store.isStaging());
    EXPECT_EQ(store.getString(QStringLiteral("b_v1")), QStringLiteral("old"));
    EXPECT_FALSE(store.contains(QStringLiteral("new_v1")));
    EXPECT_TRUE(store.changesFit(taken));

    store.setWriteHook([](const QByteArray&) { return false; });
    EXPECT_FALSE(store.writeChanges(taken));
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(store.getString(QStringLiteral("b_v1")), QStringLiteral("old"));

    store.setWriteHook({});
    EXPECT_TRUE(std::async(std::launch::async, [&store, &taken] { return store.writeChanges(std::move(taken)); }).get());
    EXPECT_EQ(readFile(path()), readFile(committedPath));
    EXPECT_EQ(store.getString(QStringLiteral("new_v1")), QStringLiteral("again"));
    EXPECT_FALSE(store.contains(QStringLiteral("c_v1")));
}

TEST_F(PreferenceFileTest, EveryUnreadableFileIsKept)
{
    const QByteArray bad[] = {"{ first", "{ second", "{ first"};
    for (const QByteArray& bytes : bad) {
        writeFile(path(), bytes);
        JsonFilePreferenceStore store(path());
        ASSERT_TRUE(store.setBool(QStringLiteral("x_v1"), true));
    }
    EXPECT_EQ(readFile(path() + QStringLiteral(".unreadable")), QByteArray("{ first"));
    EXPECT_EQ(readFile(path() + QStringLiteral(".unreadable.2")), QByteArray("{ second"));
    // The same bytes again are not copied twice.
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".unreadable.3")));
    // A readable file says nothing.
    EXPECT_FALSE(JsonFilePreferenceStore(path()).setAsideAtStart().has_value());
}

TEST_F(PreferenceFileTest, WriteThatWouldPassTheCapIsRefused)
{
    JsonFilePreferenceStore store(path());
    ASSERT_TRUE(store.setString(QStringLiteral("small_v1"), QStringLiteral("kept")));
    EXPECT_FALSE(store.setString(QStringLiteral("big_v1"), QString(JsonFilePreferenceStore::kMaxFileBytes, u'a')));
    EXPECT_FALSE(store.contains(QStringLiteral("big_v1")));
    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("small_v1")), QStringLiteral("kept"));
    EXPECT_FALSE(reopened.setAsideAtStart().has_value());
}

// The size the store counts for a document is the length of the file its writer
// writes, for every shape of value a key can hold.
TEST_F(PreferenceFileTest, CountedSizeIsTheWrittenFilesLength)
{
    std::string controls;
    for (char c = 0; c < 0x20; ++c)
        controls += c;
    const Json nested = Json::parse(R"({"a":[1,[],{},{"b":[true,null,"x\"y"]}],"":{"c":-0.5}})");
    const std::vector<std::pair<std::string, Json>> values = {
        {"empty", ""},
        {"quotes and backslashes", "\"\\\"a\\\\\""},
        {"controls", controls + "\x7f"},
        {"non-ASCII", "Übung für Käfer: 排球 · ×½"},
        {"emoji", "🏐👍🏽\xef\xbf\xbe"},
        {"list stored as text", json::dump(Json::array({Json{{"id", "e\"1"}, {"notes", "a\nb"}}})).toStdString()},
        {"malformed UTF-8", "a\xff" "b\xc0\xaf" "c\xed\xa0\x80" "d\xf4\x90\x80\x80" "e\xe2\x82"},
        {"integers", Json::array({0, 7, -1, 10, 99, 100, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                  std::numeric_limits<quint64>::max()})},
        {"floats", Json::array({0.1, -0.0, 1.0, 1e300, -2.5e-300, 123456.789})},
        {"booleans and null", Json::array({true, false, nullptr})},
        {"empty containers", Json::array({Json::array(), Json::object()})},
        {"nested", nested},
        {"binary", Json::binary({0, 9, 10, 255}, 42)},
        {"binary without subtype", Json::binary({})},
        {"key \"with\" \\ escapes \t and ü", 1},
        {"huge", std::string(1'000'000, '"') + std::string(500'000, '\n') + std::string(1'000'000, 'x')},
    };
    JsonFilePreferenceStore store(path());
    Json document = Json::object();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(JsonFilePreferenceStore::writtenBytes(value, 0), json::dump(value, 2).toUtf8().size());
        ASSERT_TRUE(store.setRaw(QString::fromStdString(key), value));
        document[key] = value;
        EXPECT_EQ(JsonFilePreferenceStore::fileSize(document), QFileInfo(path()).size());
    }
    // Written in pieces, the file is still byte for byte what the JSON writer makes of
    // the whole document.
    EXPECT_EQ(readFile(path()), QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace)));
    EXPECT_EQ(JsonFilePreferenceStore::fileSize(Json::object()), 2);
}

// Whether staged changes fit is answered without writing, and the answer is the
// write's own: a change set taking the file to exactly its cap is written, one byte
// more is refused. The file starts as another program wrote it (compact, on one
// line), so the store counts what its own writer would make of it.
TEST_F(PreferenceFileTest, StagedChangesFitExactlyWhenTheWriteWouldSucceed)
{
    constexpr qint64 cap = JsonFilePreferenceStore::kMaxFileBytes;
    const Json start = {{"kept_v1", Json::array({1, 2.5, "ü", Json{{"a\tb", nullptr}}})},
                        {"gone_v1", "some \"text\""},
                        {"replaced_v1", "old"}};
    const QString grown = QStringLiteral("new \"key\"");
    for (const qint64 over : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(over ? "one byte over the cap" : "at the cap");
        writeFile(path(), QByteArray::fromStdString(start.dump()));
        JsonFilePreferenceStore store(path());
        store.beginStaging();
        ASSERT_TRUE(store.remove(QStringLiteral("gone_v1")));
        ASSERT_TRUE(store.setString(QStringLiteral("replaced_v1"), QStringLiteral("new \"value\"\n")));
        // A key staged twice counts once, as its last value.
        ASSERT_TRUE(store.setString(grown, QStringLiteral("first")));
        Json document = start;
        document.erase("gone_v1");
        document["replaced_v1"] = "new \"value\"\n";
        document[grown.toStdString()] = "";
        // The empty value's quotes are counted; each quote in it is written as two bytes.
        const qint64 room = cap - json::dump(document, 2).toUtf8().size() + over;
        QString value(room / 2, u'"');
        if (room % 2)
            value += u'y';
        ASSERT_TRUE(store.setString(grown, value));
        EXPECT_EQ(store.stagedFit(), over == 0);
        EXPECT_EQ(store.commitStaged(), over == 0);
        EXPECT_EQ(QFileInfo(path()).size(), over ? qint64(start.dump().size()) : cap);
    }
}

TEST_F(PreferenceFileTest, TemporaryFileOfAKilledWriteIsRemovedAtStart)
{
    writeFile(path(), "{\"a_v1\":true}");
    const QString leftover = path() + QStringLiteral(".Ab12Cd");
    const QString unrelated = path() + QStringLiteral(".unreadable");
    writeFile(leftover, "{\"a_v1\":fal");
    writeFile(unrelated, "{ old");
    JsonFilePreferenceStore store(path());
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_EQ(store.getBool(QStringLiteral("a_v1")), true);
}

// Several threads writing and reading at once: every value lands, in memory and in the
// file, and no read sees a half-made change.
TEST_F(PreferenceFileTest, ThreadsWritingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 40;
    const auto key = [](int thread, int i) { return QStringLiteral("t%1_k%2").arg(thread).arg(i); };
    const auto hammer = [&](PreferenceStore& store) {
        std::atomic_int misses = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kKeys; ++i) {
                    if (!store.setInt(key(t, i), i) || store.getInt(key(t, i)) != i)
                        ++misses;
                    // Another thread's key is either missing or whole.
                    if (const auto other = store.getInt(key((t + 1) % kThreads, i)); other && *other != i)
                        ++misses;
                    if (store.keys().size() < i + 1)
                        ++misses;
                    (void)store.roomFor(key(t, i));
                }
                if (!store.remove(key(t, 0)))
                    ++misses;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(store.keys().size(), kThreads * (kKeys - 1));
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 1; i < kKeys; ++i)
                EXPECT_EQ(store.getInt(key(t, i)), i);
        }
    };
    MemoryPreferenceStore memory;
    hammer(memory);
    for (const auto writing : { JsonFilePreferenceStore::Writing::waited, JsonFilePreferenceStore::Writing::inBackground }) {
        QFile::remove(path());
        JsonFilePreferenceStore file(path(), writing);
        hammer(file);
    }
    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.keys().size(), kThreads * (kKeys - 1));
    EXPECT_EQ(reopened.getInt(key(kThreads - 1, kKeys - 1)), kKeys - 1);
}

// A read made while another thread is still writing the file answers at once with the
// value of before; the new one is served once it is durable.
TEST_F(PreferenceFileTest, ReadDuringASlowWriteDoesNotWait)
{
    JsonFilePreferenceStore store(path());
    ASSERT_TRUE(store.setString(QStringLiteral("calendar_v1"), QStringLiteral("old")));
    std::promise<void> writing;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    store.setWriteHook([&writing, released](const QByteArray&) {
        writing.set_value();
        released.wait();
        return true;
    });
    auto writer = std::async(std::launch::async, [&store] {
        return store.setString(QStringLiteral("calendar_v1"), QStringLiteral("new"));
    });
    writing.get_future().wait();
    auto reader = std::async(std::launch::async, [&store] { return store.getString(QStringLiteral("calendar_v1")); });
    const bool answered = reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(answered);
    EXPECT_EQ(reader.get(), QStringLiteral("old"));
    EXPECT_TRUE(writer.get());
    EXPECT_EQ(store.getString(QStringLiteral("calendar_v1")), QStringLiteral("new"));
}

// The application's store writes its file on a thread of its own. Changes made on the
// window's thread are read back at once and reach the file in the order they were
// made, each write holding every change before it; the file is laid out as the JSON
// writer lays out the whole document; a quit right after a change keeps it.
TEST_F(PreferenceFileTest, BackgroundWritesLandInOrderAndTheLastWins)
{
    std::vector<qint64> written;
    std::mutex writtenLock;
    {
        JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
        ASSERT_TRUE(store.setString(QStringLiteral("calendar_v1"), QString(100000, u'é') + QStringLiteral("\"\n")));
        ASSERT_TRUE(store.flush());
        store.setWriteHook([&](const QByteArray& bytes) {
            const auto document = json::parse(bytes);
            std::lock_guard lock(writtenLock);
            written.push_back(document ? document->value("n_v1", qint64(-1)) : -2);
            return true;
        });
        for (int n = 0; n < 200; ++n) {
            ASSERT_TRUE(store.setInt(QStringLiteral("n_v1"), n));
            ASSERT_EQ(store.getInt(QStringLiteral("n_v1")), n);
        }
        ASSERT_TRUE(store.setAll({ { QStringLiteral("list_v1"), Json::array({ 1, Json::object({ { "a", "b" } }) }) },
            { QStringLiteral("calendar_v1"), std::nullopt } }));
        ASSERT_TRUE(store.setDouble(QStringLiteral("ratio_v1"), 0.5));
        // No flush: closing the store is the quit.
    }
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << "an older file was written over a newer one";
    EXPECT_EQ(written.back(), 199);

    const QByteArray bytes = readFile(path());
    const auto document = json::parse(bytes);
    ASSERT_TRUE(document && document->is_object());
    EXPECT_EQ(QByteArray::fromStdString(document->dump(2, ' ', false, Json::error_handler_t::replace)), bytes);
    JsonFilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.keys(), (QStringList { QStringLiteral("n_v1"), QStringLiteral("list_v1"), QStringLiteral("ratio_v1") }));
    EXPECT_EQ(reopened.getInt(QStringLiteral("n_v1")), 199);
    EXPECT_EQ(reopened.getDouble(QStringLiteral("ratio_v1")), 0.5);
    // What is left once the new key's own line is counted: two blanks, "x_v1" quoted,
    // ": " and ",\n".
    EXPECT_EQ(reopened.roomFor(QStringLiteral("x_v1")), JsonFilePreferenceStore::kMaxFileBytes - bytes.size() - 12);
}

// A background write that fails undoes its changes in memory as well, and says so:
// to the window's thread through the late report when the change was made there, to
// the caller itself when it was made on another thread. A change made while the
// failing write was under way is written after it, without the undone one.
TEST_F(PreferenceFileTest, FailedBackgroundWriteIsUndoneAndReported)
{
    struct Report {
        WriteFailure::Cause cause;
        QString folder;
    };
    std::vector<Report> reports;
    Preferences::setLateFailureReport([&reports](WriteFailure::Cause cause, const QString& folder) {
        reports.push_back({ cause, folder });
    });
    const auto forget = qScopeGuard([] { Preferences::setLateFailureReport({}); });
    JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[1]")));
    ASSERT_TRUE(store.flush());
    const QByteArray before = readFile(path());

    std::promise<void> writing;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic_int calls = 0;
    store.setWriteHook([&](const QByteArray&) {
        if (calls++ > 0)
            return true;
        writing.set_value();
        released.wait();
        return false;  // the disk was full
    });
    // Taken at once on the window's thread, read back before it is durable.
    EXPECT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[2]")));
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[2]"));
    writing.get_future().wait();
    EXPECT_TRUE(store.setBool(QStringLiteral("flag_v1"), true));
    release.set_value();
    ASSERT_TRUE(uitest::waitUntil([&reports] { return !reports.empty(); }));
    EXPECT_EQ(reports.front().folder, QFileInfo(path()).absolutePath());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1]"));
    EXPECT_EQ(store.getBool(QStringLiteral("flag_v1")), true);
    {
        JsonFilePreferenceStore reopened(path());
        EXPECT_EQ(reopened.getString(QStringLiteral("teams_v1")), QStringLiteral("[1]"));
        EXPECT_EQ(reopened.getBool(QStringLiteral("flag_v1")), true);
    }
    EXPECT_TRUE(store.flush());

    // Another thread waits for its write and learns the outcome itself.
    reports.clear();
    const QByteArray kept = readFile(path());
    store.setWriteHook([](const QByteArray&) { return false; });
    EXPECT_FALSE(std::async(std::launch::async, [&store] {
        return store.setString(QStringLiteral("teams_v1"), QStringLiteral("[3]"));
    }).get());
    EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1]"));
    EXPECT_EQ(readFile(path()), kept);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.empty());
    EXPECT_NE(kept, before);
}

// Blocks the first write of the file until released and fails every write while
// `full`: a disk that fills up under a write in flight. With `heldOnly`, the held
// write fails and the others go through: space freed just after it.
class HeldDisk {
public:
    explicit HeldDisk(JsonFilePreferenceStore& store)
    {
        store.setWriteHook([this](const QByteArray&) {
            if (!started_.exchange(true)) {
                writing_.set_value();
                released_.wait();
                return heldOnly ? false : !full.load();
            }
            return heldOnly ? true : !full.load();
        });
    }
    void waitUntilWriting() { writing_.get_future().wait(); }
    void release() { release_.set_value(); }
    std::atomic_bool full = true;
    std::atomic_bool heldOnly = false;

private:
    std::atomic_bool started_ = false;
    std::promise<void> writing_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

// Two changes of one key that both fail (the second taken while the first is being
// written, then a disk that stays full) end at what the file holds, not at the first
// change's value, which never reached the disk.
TEST_F(PreferenceFileTest, RepeatedFailedChangesOfAKeyEndAtWhatTheFileHolds)
{
    using Value = std::optional<Json>;
    const struct {
        const char* name;
        Value start, first, second;
    } cases[] = {
        { "replaced twice", Json("v0"), Json("v1"), Json("v2") },
        { "added twice", std::nullopt, Json("v1"), Json("v2") },
        { "replaced, then removed", Json("v0"), Json("v1"), std::nullopt },
        { "removed, then added", Json("v0"), std::nullopt, Json("v2") },
    };
    Preferences::setLateFailureReport([](WriteFailure::Cause, const QString&) {});
    const auto forget = qScopeGuard([] { Preferences::setLateFailureReport({}); });
    const QString key = QStringLiteral("calendar_v1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
        ASSERT_TRUE(store.setString(QStringLiteral("before_v1"), QStringLiteral("a")));
        if (c.start)
            ASSERT_TRUE(store.setRaw(key, *c.start));
        ASSERT_TRUE(store.setString(QStringLiteral("after_v1"), QStringLiteral("b")));
        ASSERT_TRUE(store.flush());
        const QByteArray onDisk = readFile(path());
        const QStringList keys = store.keys();

        HeldDisk disk(store);
        EXPECT_TRUE(c.first ? store.setRaw(key, *c.first) : store.remove(key));
        disk.waitUntilWriting();
        EXPECT_TRUE(c.second ? store.setRaw(key, *c.second) : store.remove(key));
        EXPECT_EQ(store.raw(key), c.second);
        disk.release();
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.raw(key), c.start);
        EXPECT_EQ(store.keys(), keys);
        EXPECT_EQ(readFile(path()), onDisk);
        QCoreApplication::sendPostedEvents();
    }
}

// A change that fails while an earlier key is removed behind it (the removal taken
// while the change is being written, and written next) goes back to its own slot:
// the next write lists the keys in the order the file had them.
TEST_F(PreferenceFileTest, AFailedChangeKeepsItsSlotWhenAnEarlierKeyLeavesMeanwhile)
{
    Preferences::setLateFailureReport([](WriteFailure::Cause, const QString&) {});
    const auto forget = qScopeGuard([] { Preferences::setLateFailureReport({}); });
    const QStringList all { QStringLiteral("a_v1"), QStringLiteral("b_v1"), QStringLiteral("c_v1"), QStringLiteral("d_v1") };
    const struct {
        const char* name;
        bool removalWritten;
        QStringList keys;
    } cases[] = {
        { "the removal written next", true, all.mid(1) },
        { "the removal failing too", false, all },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
        for (const QString& key : all)
            ASSERT_TRUE(store.setString(key, QStringLiteral("old")));
        ASSERT_TRUE(store.flush());
        HeldDisk disk(store);
        disk.heldOnly = c.removalWritten;
        ASSERT_TRUE(store.setString(QStringLiteral("c_v1"), QStringLiteral("new")));
        disk.waitUntilWriting();
        ASSERT_TRUE(store.remove(QStringLiteral("a_v1")));
        disk.release();
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.keys(), c.keys);
        EXPECT_EQ(store.getString(QStringLiteral("c_v1")), QStringLiteral("old"));
        JsonFilePreferenceStore reopened(path());
        EXPECT_EQ(reopened.keys(), c.keys);
        QCoreApplication::sendPostedEvents();
    }
}

// Holds every write of the file until the test lets it go, and fails it while `full`.
class SteppedDisk {
public:
    explicit SteppedDisk(JsonFilePreferenceStore& store)
    {
        store.setWriteHook([this](const QByteArray&) {
            started_.release();
            go_.acquire();
            return !full.load();
        });
    }
    void waitUntilWriting() { started_.acquire(); }
    void letGo() { go_.release(); }
    std::atomic_bool full = true;

private:
    std::counting_semaphore<> started_ { 0 };
    std::counting_semaphore<> go_ { 0 };
};

// A key removed, added again and changed once more, each change in a write of its own
// and every write failing: the key ends in the slot and with the value the file has.
TEST_F(PreferenceFileTest, AKeyRemovedAndAddedAgainAcrossFailedWritesEndsInItsSlot)
{
    Preferences::setLateFailureReport([](WriteFailure::Cause, const QString&) {});
    const auto forget = qScopeGuard([] { Preferences::setLateFailureReport({}); });
    JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
    const QStringList keys { QStringLiteral("a_v1"), QStringLiteral("b_v1"), QStringLiteral("c_v1") };
    for (const QString& key : keys)
        ASSERT_TRUE(store.setString(key, QStringLiteral("old")));
    ASSERT_TRUE(store.flush());
    const QByteArray onDisk = readFile(path());
    SteppedDisk disk(store);
    const QString key = QStringLiteral("b_v1");
    const std::function<bool()> changes[] = {
        [&] { return store.remove(key); },
        [&] { return store.setString(key, QStringLiteral("again")); },
        [&] { return store.setString(key, QStringLiteral("once more")); },
    };
    // Each change is taken while the write before it is under way: it goes in the next.
    for (size_t i = 0; i < std::size(changes); ++i) {
        EXPECT_TRUE(changes[i]());
        if (i > 0)
            disk.letGo();
        disk.waitUntilWriting();
    }
    disk.letGo();
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.keys(), keys);
    EXPECT_EQ(store.getString(key), QStringLiteral("old"));
    EXPECT_EQ(readFile(path()), onDisk);
    QCoreApplication::sendPostedEvents();
}

// A caller on the window's thread that waits for its own write learns a failure from
// its result alone; an unwaited change that fails in the same way is told late.
TEST_F(PreferenceFileTest, WaitedWritesThatFailAreNotToldLate)
{
    int told = 0;
    Preferences::setLateFailureReport([&told](WriteFailure::Cause, const QString&) { ++told; });
    const auto forget = qScopeGuard([] { Preferences::setLateFailureReport({}); });
    JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QStringLiteral("[1]")));
    ASSERT_TRUE(store.flush());
    store.setWriteHook([](const QByteArray&) { return false; });
    const auto changes = [] {
        return std::vector<PreferenceStore::Change> { { QStringLiteral("teams_v1"), Json("[2]") },
            { QStringLiteral("journal_v1"), Json(true) } };
    };
    const std::function<bool()> waited[] = {
        [&] { return store.writeChanges(changes()); },
        [&] {
            store.beginStaging();
            EXPECT_TRUE(store.setAll(changes()));
            return store.commitStaged();
        },
    };
    for (const auto& write : waited) {
        EXPECT_FALSE(write());
        EXPECT_EQ(store.getString(QStringLiteral("teams_v1")), QStringLiteral("[1]"));
        EXPECT_FALSE(store.contains(QStringLiteral("journal_v1")));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(told, 0);
    }
    EXPECT_TRUE(store.setAll(changes()));
    store.flush();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told, 1);
}

// The room left for a value is counted from the document as it stands, a change
// taken but not yet written included, and is exact: a value of that many bytes fits,
// one byte more does not.
TEST_F(PreferenceFileTest, RoomForAValueCountsTheChangesNotYetWritten)
{
    JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
    ASSERT_TRUE(store.setString(QStringLiteral("calendar_v1"), QStringLiteral("[]")));
    ASSERT_TRUE(store.flush());
    HeldDisk disk(store);
    disk.full = false;
    ASSERT_TRUE(store.setString(QStringLiteral("teams_v1"), QString(4000, u'x')));
    disk.waitUntilWriting();
    ASSERT_TRUE(store.setString(QStringLiteral("sheets_v1"), QString(1000, u'"')));  // escaped: 2000 bytes
    const auto room = store.roomFor(QStringLiteral("calendar_v1"));
    disk.release();
    ASSERT_TRUE(room.has_value());
    const auto calendar = [](qint64 bytes) {
        // A text of n plain characters takes n + 2 bytes.
        return std::vector<PreferenceStore::Change> { { QStringLiteral("calendar_v1"), Json(std::string(size_t(bytes - 2), 'e')) } };
    };
    EXPECT_TRUE(store.changesFit(calendar(*room)));
    EXPECT_FALSE(store.changesFit(calendar(*room + 1)));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.roomFor(QStringLiteral("calendar_v1")),
        JsonFilePreferenceStore::kMaxFileBytes - readFile(path()).size() + PreferenceStore::storedTextBytes(QByteArray("[]")));
}

// Sets, removals, batches with repeated keys and a full clear, some refused by the
// disk, against a plain model of the file: the store's keys, values and order, and
// the file it leaves, always match what was last written.
TEST_F(PreferenceFileTest, ChangesInPlaceKeepOrderAndUndoFailuresExactly)
{
    Preferences::setLateFailureReport([](WriteFailure::Cause, const QString&) {});
    const auto forget = qScopeGuard([] { Preferences::setLateFailureReport({}); });
    using Model = std::vector<std::pair<QString, Json>>;
    const auto applyTo = [](Model& model, const PreferenceStore::Change& change) {
        const auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == change.key; });
        if (change.value && it != model.end())
            it->second = *change.value;
        else if (change.value)
            model.emplace_back(change.key, *change.value);
        else if (it != model.end())
            model.erase(it);
    };
    const auto check = [](const PreferenceStore& store, const Model& model) {
        QStringList keys;
        for (const auto& [key, value] : model) {
            keys << key;
            EXPECT_EQ(store.raw(key), value) << key.toStdString();
        }
        EXPECT_EQ(store.keys(), keys);
    };
    JsonFilePreferenceStore store(path(), JsonFilePreferenceStore::Writing::inBackground);
    std::atomic_bool full = false;
    store.setWriteHook([&full](const QByteArray&) { return !full.load(); });
    Model model;
    for (int step = 0; step < 400; ++step) {
        const bool fails = step % 7 == 3;
        full = fails;
        std::vector<PreferenceStore::Change> batch;
        const int size = step % 5 == 0 ? 3 : 1;
        for (int i = 0; i < size; ++i) {
            const int n = (step * 13 + i * 5) % 23;
            const QString key = QStringLiteral("k%1_v1").arg(n);
            if ((step + i) % 4 == 1)
                batch.push_back({ key, std::nullopt });
            else
                batch.push_back({ key, Json(step * 10 + i) });
        }
        if (step % 5 == 0)
            batch.push_back({ batch.front().key, Json("again") });  // a key twice in one batch
        Model next = model;
        if (step % 97 == 96) {
            EXPECT_TRUE(store.clear());
            next.clear();
        } else {
            for (const auto& change : batch)
                applyTo(next, change);
            EXPECT_TRUE(store.setAll(batch));
        }
        EXPECT_EQ(store.flush(), !fails);
        if (!fails)
            model = std::move(next);
        check(store, model);
    }
    full = false;
    JsonFilePreferenceStore reopened(path());
    check(reopened, model);
}

} // namespace
