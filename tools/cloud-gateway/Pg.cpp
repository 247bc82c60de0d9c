#include "Pg.h"

#include <libpq-fe.h>

namespace gateway {

PgConnection::PgConnection(const QByteArray& conninfo)
    : conn_(PQconnectdb(conninfo.constData()))
{
}

PgConnection::~PgConnection()
{
    if (conn_)
        PQfinish(conn_);
}

bool PgConnection::isOpen() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

QString PgConnection::lastError() const
{
    return conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QString();
}

static PgResult collect(PGresult* res, pg_conn* conn)
{
    PgResult out;
    if (!res) {
        out.error.sqlstate = "08006";
        out.error.message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        return out;
    }
    const auto status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        out.ok = true;
        const int rows = PQntuples(res);
        const int cols = PQnfields(res);
        out.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QList<std::optional<QByteArray>> row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(res, r, c))
                    row.append(std::nullopt);
                else
                    row.append(QByteArray(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
            }
            out.rows.append(std::move(row));
        }
        out.affected = QByteArray(PQcmdTuples(res)).toInt();
    } else {
        auto field = [res](int code) { const char* v = PQresultErrorField(res, code); return v ? QString::fromUtf8(v) : QString(); };
        out.error.sqlstate = field(PG_DIAG_SQLSTATE).toUtf8();
        out.error.message = field(PG_DIAG_MESSAGE_PRIMARY);
        out.error.detail = field(PG_DIAG_MESSAGE_DETAIL);
        out.error.hint = field(PG_DIAG_MESSAGE_HINT);
        if (out.error.message.isEmpty())
            out.error.message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    }
    PQclear(res);
    return out;
}

namespace {

struct Bound {
    std::vector<const char*> values;
    std::vector<int> lengths;

    explicit Bound(const PgParams& params)
    {
        values.reserve(params.size());
        for (const auto& p : params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
    }
};

} // namespace

PgResult PgConnection::exec(const QByteArray& sql, const PgParams& params)
{
    if (!deferred_.empty())
        return execPipelined(sql, params);
    const Bound b(params);
    return collect(PQexecParams(conn_, sql.constData(), int(b.values.size()), nullptr, b.values.data(), b.lengths.data(),
                                nullptr, 0),
                   conn_);
}

PgResult PgConnection::execPipelined(const QByteArray& sql, const PgParams& params)
{
    auto statements = std::move(deferred_);
    deferred_.clear();
    statements.emplace_back(sql, params);
    if (PQenterPipelineMode(conn_) != 1) {
        // Run them one by one instead.
        for (std::size_t i = 0; i + 1 < statements.size(); ++i) {
            PgResult r = exec(statements[i].first, statements[i].second);
            if (!r.ok)
                return r;
        }
        return exec(sql, params);
    }
    bool sent = true;
    for (const auto& [text, values] : statements) {
        const Bound b(values);
        sent = sent && PQsendQueryParams(conn_, text.constData(), int(b.values.size()), nullptr, b.values.data(),
                                         b.lengths.data(), nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn_) == 1;
    PgResult outcome;
    bool failed = false;
    if (!sent) {
        outcome.error.sqlstate = "08006";
        outcome.error.message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        failed = true;
    }
    // Every statement answers one result followed by a null; the sync answers last.
    for (std::size_t i = 0; sent && i < statements.size(); ++i) {
        PGresult* res = PQgetResult(conn_);
        if (!res)
            break;
        const auto status = PQresultStatus(res);
        if (status == PGRES_PIPELINE_ABORTED) {
            PQclear(res);
        } else {
            PgResult r = collect(res, conn_);
            if (!failed && (!r.ok || i + 1 == statements.size())) {
                outcome = std::move(r);
                failed = !outcome.ok;
            }
        }
        while (PGresult* extra = PQgetResult(conn_))
            PQclear(extra);
    }
    while (PGresult* res = PQgetResult(conn_)) {
        const bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
        PQclear(res);
        if (sync)
            break;
    }
    PQexitPipelineMode(conn_);
    return outcome;
}

PgResult PgConnection::script(const QByteArray& sql)
{
    return collect(PQexec(conn_, sql.constData()), conn_);
}

PgPool::PgPool(QByteArray conninfo, int size)
    : conninfo_(std::move(conninfo)), size_(size)
{
}

PgPool::~PgPool() = default;

PgPool::Lease::~Lease()
{
    if (conn_)
        pool_->release(std::move(conn_));
}

PgPool::Lease PgPool::acquire()
{
    QMutexLocker lock(&mutex_);
    while (idle_.empty() && created_ >= size_)
        available_.wait(&mutex_);
    if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return Lease(this, std::move(conn));
    }
    ++created_;
    lock.unlock();
    return Lease(this, std::make_unique<PgConnection>(conninfo_));
}

void PgPool::release(std::unique_ptr<PgConnection> conn)
{
    QMutexLocker lock(&mutex_);
    if (conn->isOpen()) {
        idle_.push_back(std::move(conn));
    } else {
        // A broken connection is dropped; the next caller opens a fresh one.
        --created_;
    }
    available_.wakeOne();
}

} // namespace gateway
