#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;

namespace gateway {

// One statement parameter: text form, or SQL null.
using PgParam = std::optional<QByteArray>;
using PgParams = std::vector<PgParam>;

struct PgError {
    QByteArray sqlstate;
    QString message;
    QString detail;
    QString hint;
};

struct PgResult {
    bool ok = false;
    PgError error;
    QList<QList<std::optional<QByteArray>>> rows;
    int affected = 0;

    // First column of the first row, or empty when there is none.
    QByteArray value() const { return rows.isEmpty() || rows[0].isEmpty() ? QByteArray() : rows[0][0].value_or(QByteArray()); }
    bool isNull() const { return rows.isEmpty() || rows[0].isEmpty() || !rows[0][0].has_value(); }
};

struct PgStatement {
    QByteArray sql;
    PgParams params;
};

// A blocking libpq connection. Values always travel apart from the statement text. The text of a
// statement is parsed and planned once per connection: it is kept as a prepared statement under a
// name of its own and later runs only bind the values again.
class PgConnection {
public:
    explicit PgConnection(const QByteArray& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    bool isOpen() const;
    QString lastError() const;
    PgResult exec(const QByteArray& sql, const PgParams& params = {});
    // exec(), with the open transaction's commit sent in the same round trip. Only for the last
    // statement of a transaction, when nothing may fail after it. When the statement fails the
    // commit is skipped and the transaction stays open in its failed state; when the commit fails
    // its error is the answer.
    PgResult execAndCommit(const QByteArray& sql, const PgParams& params = {});
    // Statements sent together with the next exec() in one round trip (a pipeline). When one of
    // them fails, that exec() answers its error and the rest are skipped.
    void deferUntilNextExec(std::vector<PgStatement> statements) { deferred_ = std::move(statements); }
    // Forgets deferred statements no exec() took along; nothing of them reached the server.
    void dropDeferred() { deferred_.clear(); }
    // Whether a transaction is open (or failed and waiting for its rollback).
    bool inTransaction() const;
    // Several statements without parameters (fixed text only).
    PgResult script(const QByteArray& sql);

    pg_conn* raw() const { return conn_; }
    // Whether a statement sent values of kLargeValueBytes or more in all (libpq's buffers grew to them).
    bool carriedLargeValues() const { return carriedLargeValues_; }
    static constexpr qint64 kLargeValueBytes = 1024 * 1024;

private:
    // Runs the statements in one round trip; answers the first error, or the result of statement `answer`.
    PgResult pipeline(const std::vector<PgStatement>& statements, std::size_t answer);
    PgResult oneByOne(const std::vector<PgStatement>& statements, std::size_t answer);
    void noteValueSizes(const std::vector<PgStatement>& statements);

    pg_conn* conn_ = nullptr;
    std::vector<PgStatement> deferred_;
    QHash<QByteArray, QByteArray> prepared_; // statement text -> its name on this connection
    int namesGiven_ = 0;
    bool carriedLargeValues_ = false;
};

// Connections shared by the request workers; a caller blocks while all are in use.
class PgPool {
public:
    PgPool(QByteArray conninfo, int size);
    ~PgPool();

    class Lease {
    public:
        Lease(PgPool* pool, std::unique_ptr<PgConnection> conn) : pool_(pool), conn_(std::move(conn)) {}
        Lease(Lease&&) = default;
        ~Lease();
        PgConnection* operator->() const { return conn_.get(); }
        PgConnection& operator*() const { return *conn_; }

    private:
        PgPool* pool_;
        std::unique_ptr<PgConnection> conn_;
    };

    Lease acquire();
    // Opens every connection the pool may hold, all at once, so that no request waits for one to open.
    void fill();

private:
    void release(std::unique_ptr<PgConnection> conn);

    QByteArray conninfo_;
    int size_;
    int created_ = 0;
    QMutex mutex_;
    QWaitCondition available_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

} // namespace gateway
