#include "logic/persistence/SqliteDatabase.h"

#include "support/TestEnvironment.h"

#include <QDir>

namespace {

class SqliteStatementTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        QDir().mkpath(dataDir());
        ASSERT_TRUE(db.open(dataDir() + QStringLiteral("/statements.db")));
        ASSERT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    }

    QByteArray read(const char* column, qint64 id)
    {
        SqliteStatement stmt = db.prepare(QByteArray("SELECT ").append(column).append(" FROM t WHERE id = ?").constData());
        EXPECT_TRUE(stmt.bind(1, id));
        return stmt.step() ? stmt.columnText(0) : QByteArray("<no row>");
    }

    SqliteDatabase db;
};

// Large texts are read from the caller's buffer rather than copied; what is stored
// must still be what was bound, whatever the caller does with its own copy after.
TEST_F(SqliteStatementTest, StoresWhatWasBoundWhateverTheCallerDoesAfterwards)
{
    const QByteArray small(100, 's');
    const QByteArray large(300 * 1024, 'L');
    for (const QByteArray& sample : { small, large }) {
        SCOPED_TRACE(sample.size());
        SqliteStatement insert = db.prepare("INSERT INTO t (a, b) VALUES (?, ?)");
        {
            QByteArray mine = sample;
            mine.detach();
            ASSERT_TRUE(insert.bind(1, mine));
            mine.fill('x');  // the caller reuses its buffer
            QByteArray gone = sample + "!";
            ASSERT_TRUE(insert.bind(2, gone));
        }  // and frees it
        // Moving the statement keeps the lent texts alive with it.
        SqliteStatement moved = std::move(insert);
        ASSERT_FALSE(moved.step());
        ASSERT_TRUE(moved.done());
        const qint64 id = db.lastInsertRowId();
        EXPECT_EQ(read("a", id), sample);
        EXPECT_EQ(read("b", id), sample + "!");
    }
}

TEST_F(SqliteStatementTest, RebindingAnIndexReplacesTheEarlierValueLargeOrSmall)
{
    SqliteStatement insert = db.prepare("INSERT INTO t (a) VALUES (?)");
    const QByteArray sequence[] = { QByteArray(40 * 1024, 'A'), QByteArray("short"), QByteArray(50 * 1024, 'B'),
        QByteArray(60 * 1024, 'C') };
    for (const QByteArray& value : sequence) {
        ASSERT_TRUE(insert.bind(1, QByteArray(value)));  // a temporary: only the statement keeps it
        insert.reset();
        ASSERT_FALSE(insert.step());
        EXPECT_EQ(read("a", db.lastInsertRowId()), value);
        insert.reset();
    }
}

} // namespace

TEST_F(SqliteStatementTest, AKeptStatementRunsAgainAndEndsWithItsConnection)
{
    static const char* const kInsert = "INSERT INTO t (a) VALUES (?)";
    for (const char* text : { "first", "second" }) {
        SqliteStatement& insert = db.kept(kInsert);
        ASSERT_TRUE(insert.isValid());
        ASSERT_TRUE(insert.bind(1, QByteArray(text)));
        insert.step();
        EXPECT_TRUE(insert.done()) << text;
        EXPECT_EQ(read("a", db.lastInsertRowId()), QByteArray(text));
    }
    EXPECT_EQ(&db.kept(kInsert), &db.kept(kInsert));
    EXPECT_FALSE(db.kept("INSERT INTO missing (a) VALUES (?)").isValid());

    // Closing finalizes what was kept: the file can be opened again and used.
    db.close();
    ASSERT_TRUE(db.open(dataDir() + QStringLiteral("/statements.db")));
    SqliteStatement& again = db.kept(kInsert);
    ASSERT_TRUE(again.bind(1, QByteArray("third")));
    again.step();
    EXPECT_TRUE(again.done());
    EXPECT_EQ(read("a", db.lastInsertRowId()), QByteArray("third"));
}
