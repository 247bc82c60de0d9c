// The gateway's database connection against a throwaway PostgreSQL: statements kept prepared per
// connection, and the commit sent along with a request's last statement.
#include "Pg.h"
#include "Throwaway.h"

#include "support/TestEnvironment.h"

using namespace gateway;

namespace {

class PgConnectionTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        QString error;
        db_ = std::make_unique<ThrowawayDatabase>();
        if (!db_->start(&error))
            GTEST_SKIP() << "PostgreSQL could not be started: " << error.toStdString();
        PgConnection owner(db_->conninfo());
        ASSERT_TRUE(owner.isOpen()) << owner.lastError().toStdString();
        const PgResult r = owner.script(R"sql(
create role reader nologin;
create table notes (id int primary key, owner text not null, body text not null);
create table labels (id int primary key, note_id int not null references notes (id) deferrable initially deferred);
alter table notes enable row level security;
create policy own_notes on notes using (owner = current_setting('request.jwt.claim.sub', true));
grant select, insert on notes, labels to reader;
insert into notes values (1, 'ann', 'ann one'), (2, 'ann', 'ann two'), (3, 'bob', 'bob one');
)sql");
        ASSERT_TRUE(r.ok) << r.error.message.toStdString();
    }

    void TearDown() override
    {
        db_.reset();
        VkTest::TearDown();
    }

    // Opens a transaction as `reader` for `who`, to go with the next statement.
    static void as(PgConnection& db, const QByteArray& who)
    {
        db.deferUntilNextExec({{"begin", {}},
                               {"select set_config('role', 'reader', true), set_config('request.jwt.claim.sub', $1, true)", {who}}});
    }

    qint64 count(const QByteArray& sql)
    {
        PgConnection owner(db_->conninfo());
        return owner.exec(sql).value().toLongLong();
    }

    std::unique_ptr<ThrowawayDatabase> db_;
};

TEST_F(PgConnectionTest, ThePreparedStatementFollowsEachCallersRowRules)
{
    PgConnection db(db_->conninfo());
    // Alternating callers over more runs than the server plans each one on its own before it may
    // settle on a generic plan of the same statement text.
    const QByteArray sql = "select string_agg(body, ',' order by id) from notes where id > $1";
    for (int round = 0; round < 12; ++round) {
        const bool ann = round % 2 == 0;
        as(db, ann ? "ann" : "bob");
        const PgResult r = db.execAndCommit(sql, {QByteArray("0")});
        ASSERT_TRUE(r.ok) << r.error.message.toStdString();
        EXPECT_EQ(r.value(), ann ? QByteArray("ann one,ann two") : QByteArray("bob one")) << round;
        EXPECT_FALSE(db.inTransaction());
    }
    // Outside a caller's transaction the role is the connection's own again.
    EXPECT_EQ(db.exec("select current_user::text").value(), "postgres");
}

TEST_F(PgConnectionTest, AFailedStatementSkipsTheCommitAndTellsItsError)
{
    PgConnection db(db_->conninfo());
    struct Case {
        const char* what;
        QByteArray sql;
        PgParams params;
        QByteArray sqlstate;
    };
    const QList<Case> cases{
        {"a row the rules refuse", "insert into notes values ($1, 'ann', 'x')", {QByteArray("10")}, "42501"},
        {"a duplicate key", "insert into notes values (1, $1, 'x')", {QByteArray("bob")}, "23505"},
        {"a column that does not exist", "select nothing_here from notes where id = $1", {QByteArray("1")}, "42703"},
        {"a value of the wrong type", "select body from notes where id = $1", {QByteArray("one")}, "22P02"},
        // The key checked at the commit: the commit's own failure is the answer, never a success.
        {"a key checked at the commit", "insert into labels values (1, $1::int)", {QByteArray("99")}, "23503"},
    };
    for (const Case& c : cases) {
        // Twice: a statement the server refused to prepare is not taken for a prepared one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            as(db, "bob");
            const PgResult r = db.execAndCommit(c.sql, c.params);
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_EQ(r.error.sqlstate, c.sqlstate) << c.what << ": " << r.error.message.toStdString();
            EXPECT_FALSE(r.error.message.isEmpty()) << c.what;
            if (db.inTransaction())
                EXPECT_TRUE(db.exec("rollback").ok) << c.what;
            EXPECT_FALSE(db.inTransaction()) << c.what;
        }
    }
    EXPECT_EQ(count("select count(*) from notes"), 3);
    EXPECT_EQ(count("select count(*) from labels"), 0);

    // The connection goes on serving, its statements kept across the rolled back transactions.
    as(db, "bob");
    const PgResult r = db.execAndCommit("insert into notes values ($1, 'bob', 'bob two') returning body", {QByteArray("4")});
    ASSERT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_EQ(r.value(), "bob two");
    EXPECT_EQ(r.affected, 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count("select count(*) from notes where owner = 'bob'"), 2);
}

TEST_F(PgConnectionTest, WorkThatChangesItsMindRollsBackAfterTheStatement)
{
    PgConnection db(db_->conninfo());
    as(db, "ann");
    const PgResult r = db.exec("insert into notes values ($1, 'ann', 'draft') returning id", {QByteArray("5")});
    ASSERT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_TRUE(db.inTransaction());
    EXPECT_TRUE(db.exec("rollback").ok);
    EXPECT_EQ(count("select count(*) from notes where id = 5"), 0);

    // Deferred statements nobody sent are dropped without reaching the server.
    as(db, "ann");
    db.dropDeferred();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.exec("select current_setting('request.jwt.claim.sub', true)").value(), "");
}

// libpq's buffers keep the size of the largest statement a connection sent: the pool closes such a
// connection instead of keeping it, and keeps the ones that sent ordinary values.
TEST_F(PgConnectionTest, ThePoolLetsGoOfAConnectionThatCarriedALargeValue)
{
    PgPool pool(db_->conninfo(), 1);
    auto backend = [&](const PgParam& value) {
        PgPool::Lease lease = pool.acquire();
        const PgResult r = lease->exec("select pg_backend_pid()::text || ':' || length($1)::text", {value});
        EXPECT_TRUE(r.ok) << r.error.message.toStdString();
        return r.value().split(':');
    };
    const auto first = backend(QByteArray("small"));
    EXPECT_EQ(backend(QByteArray("small")).at(0), first.at(0));
    const auto large = backend(QByteArray(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(large.at(0), first.at(0));
    EXPECT_EQ(large.at(1), "2097152");
    const auto after = backend(QByteArray("small"));
    EXPECT_NE(after.at(0), first.at(0));
    EXPECT_EQ(backend(QByteArray("small")).at(0), after.at(0));
}

} // namespace
