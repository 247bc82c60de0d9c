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

PgResult PgConnection::exec(const QByteArray& sql, const PgParams& params)
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? int(p->size()) : 0);
    }
    return collect(PQexecParams(conn_, sql.constData(), int(values.size()), nullptr, values.data(), lengths.data(),
                                nullptr, 0),
                   conn_);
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
