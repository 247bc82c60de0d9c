#include "logic/persistence/LogCheckpointer.h"

#include "logic/persistence/SqliteDatabase.h"
#include "support/Waits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A file layer over the system's own that counts, for each thread, the syncs of
// log files it asks for.
thread_local int logSyncsHere = 0;
sqlite3_vfs* systemLayer = nullptr;

struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool log;
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->real; }

const sqlite3_io_methods countedMethods = {
    3,
    [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
    [](sqlite3_file* f, void* to, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), to, n, at); },
    [](sqlite3_file* f, const void* from, int n, sqlite3_int64 at) {
        return realOf(f)->pMethods->xWrite(realOf(f), from, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); },
    [](sqlite3_file* f, int flags) {
        if (reinterpret_cast<CountedFile*>(f)->log)
            ++logSyncsHere;
        return realOf(f)->pMethods->xSync(realOf(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
    [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
    [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
    [](sqlite3_file* f, int* held) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), held); },
    [](sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
        return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, at);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); },
    [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
    [](sqlite3_file* f, int remove) { return realOf(f)->pMethods->xShmUnmap(realOf(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 at, int n, void** to) { return realOf(f)->pMethods->xFetch(realOf(f), at, n, to); },
    [](sqlite3_file* f, sqlite3_int64 at, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), at, p); },
};

int countedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* counted = reinterpret_cast<CountedFile*>(file);
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    counted->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = systemLayer->xOpen(systemLayer, name, counted->real, flags, outFlags);
    counted->base.pMethods = rc == SQLITE_OK && counted->real->pMethods ? &countedMethods : nullptr;
    return rc;
}

// Every connection opened while this lives goes through the counting layer.
class CountedSyncs {
public:
    CountedSyncs()
    {
        systemLayer = sqlite3_vfs_find(nullptr);
        layer_ = *systemLayer;
        layer_.zName = "counted-syncs";
        layer_.szOsFile = int(sizeof(CountedFile)) + systemLayer->szOsFile;
        layer_.xOpen = countedOpen;
        layer_.pNext = nullptr;
        sqlite3_vfs_register(&layer_, 1);
    }
    ~CountedSyncs()
    {
        sqlite3_vfs_register(systemLayer, 1);
        sqlite3_vfs_unregister(&layer_);
    }

private:
    sqlite3_vfs layer_ {};
};

// How many times the log was started over, as its header on the disk says: SQLite
// writes a restarted log's header with its first page.
quint32 logRestarts(const QString& path)
{
    QFile log(path + QStringLiteral("-wal"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = log.read(16);
    return head.size() < 16 ? 0 : qFromBigEndian<quint32>(head.constData() + 12);
}

} // namespace

// Once folded in, the log is started over and its first page written by the worker,
// which then waits for the log's header to reach the disk; the next write of a
// connection that commits without waiting for the disk, as a touch does, does not
// wait for it either. Each round is one commit past the threshold and a pause.
TEST(LogCheckpointerTest, ALogStartedOverIsNoWritersWaitForTheDisk)
{
    const CountedSyncs layer;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("store.db"));
    SqliteDatabase db;
    ASSERT_TRUE(db.open(path, 5000));
    ASSERT_TRUE(db.exec("PRAGMA journal_mode=WAL") && db.exec("PRAGMA synchronous=NORMAL"));
    ASSERT_TRUE(db.exec("CREATE TABLE t(x BLOB)"));
    LogCheckpointer checkpointer;
    db.onLogWritten([&](int pages) { checkpointer.committed(pages); });
    checkpointer.start(path);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const quint32 before = logRestarts(path);
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
                            "INSERT INTO t SELECT randomblob(4000) FROM n"));
        // The worker syncs the log and the file on the way: on a busy disk, seconds.
        ASSERT_TRUE(uitest::waitUntil([&] { return logRestarts(path) != before; }, std::chrono::seconds(30)))
            << "the log was left for the next write to start over";
        logSyncsHere = 0;
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (randomblob(100))"));
        EXPECT_EQ(logSyncsHere, 0) << "a write into the log started over waited for the disk";
    }
    EXPECT_TRUE(checkpointer.waitSynced());
    checkpointer.stop();
    db.close();
}
