/*
 * Wraps an SQLite connection and its prepared statements in owners that close and finalize by
 * themselves. An opened database hands out statements through prepare or kept; each is bound, then
 * stepped until step returns false, when done and failed tell the end from an error. Kept
 * statements belong to the database and end with close, so a reference to one must not be used
 * after it.
 */
#include "logic/persistence/SqliteDatabase.h"

#include <sqlite3.h>

#include <QUrl>
#include <algorithm>

SqliteStatement::~SqliteStatement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

// Nulling the source's handle leaves a single owner to finalize it. The lent buffers move along
// without their bytes changing address, so SQLite's pointers into them stay good.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), done_(other.done_), failed_(other.failed_), lent_(std::move(other.lent_))
{
    other.stmt_ = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        // Finalized before lent_ is replaced, because the old statement may still point into those
        // buffers.
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        done_ = other.done_;
        failed_ = other.failed_;
        lent_ = std::move(other.lent_);
        other.stmt_ = nullptr;
    }
    return *this;
}

bool SqliteStatement::bind(int index, qint64 value)
{
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

// The UTF-8 bytes are a temporary; the overload below copies or shares them before they go.
bool SqliteStatement::bind(int index, const QString& value) { return bind(index, value.toUtf8()); }

bool SqliteStatement::bind(int index, const QByteArray& utf8)
{
    if (!stmt_)
        return false;
    // A match document is hundreds of kilobytes: SQLite reads it from our buffer
    // (shared, not copied) rather than taking a copy of its own on every save.
    constexpr qsizetype kLendFrom = 16 * 1024;
    // Finds a buffer lent earlier to the same parameter. SQLite may still point at it, so it is
    // let go only after the new bind.
    auto kept = std::find_if(lent_.begin(), lent_.end(), [index](const auto& entry) { return entry.first == index; });
    // SQLITE_TRANSIENT makes SQLite copy at once: 16,383 bytes are copied, 16,384 are lent.
    if (utf8.size() < kLendFrom) {
        const bool ok = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        if (kept != lent_.end())
            lent_.erase(kept);
        return ok;
    }
    // Shares the caller's data by reference count. A caller changing its array later detaches from
    // it, leaving these bytes untouched.
    QByteArray held = utf8;
    const bool ok = sqlite3_bind_text(stmt_, index, held.constData(), int(held.size()), SQLITE_STATIC) == SQLITE_OK;
    if (kept != lent_.end())
        kept->second = std::move(held);
    else
        lent_.emplace_back(index, std::move(held));
    return ok;
}

bool SqliteStatement::bindNull(int index)
{
    if (!stmt_ || sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        return false;
    lent_.erase(std::remove_if(lent_.begin(), lent_.end(), [index](const auto& entry) { return entry.first == index; }),
        lent_.end());
    return true;
}

void SqliteStatement::reset()
{
    // The return value repeats the last step's error, which failed_ already recorded, so it is
    // ignored.
    if (stmt_)
        sqlite3_reset(stmt_);
    done_ = false;
    failed_ = false;
}

bool SqliteStatement::step()
{
    // Stepping again after the end would make SQLite restart the statement, running a write twice;
    // the flags block that until reset.
    if (!stmt_ || done_ || failed_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        done_ = true;
    else
        failed_ = true;
    return false;
}

int SqliteStatement::columnType(int column) const { return stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL; }

qint64 SqliteStatement::columnInt64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string_view SqliteStatement::columnTextView(int column) const
{
    if (!stmt_)
        return {};
    // Text before size: fetching the text may convert the value to UTF-8, and the byte count then
    // matches the result. SQL NULL gives an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string_view(text, size_t(size)) : std::string_view();
}

QByteArray SqliteStatement::columnText(int column) const
{
    if (!stmt_)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? QByteArray(text, size) : QByteArray();
}

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const QString& path, int busyTimeoutMs)
{
    close();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually supplies a handle even when opening fails; keeping it lets errorMessage give
    // the reason.
    db_ = handle;
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    return true;
}

bool SqliteDatabase::openReadOnly(const QString& path, bool live)
{
    close();
    // Encoding keeps a ? or # in the path from being taken for the start of the URI's query or
    // fragment.
    const QByteArray base = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8();
    const std::vector<const char*> queries = live ? std::vector<const char*>{"?mode=ro"}
                                                  : std::vector<const char*>{"?mode=ro", "?mode=ro&immutable=1"};
    for (const char* query : queries) {
        sqlite3* handle = nullptr;
        const QByteArray uri = base + query;
        const int rc = sqlite3_open_v2(uri.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                                       nullptr);
        db_ = handle;
        // Opening alone hardly touches the file; preparing a query has to read the schema, so an
        // unusable file or one without these columns shows up here.
        if (rc == SQLITE_OK && prepare("SELECT id, date, data FROM matches LIMIT 0").isValid())
            return true;
        close();
    }
    return false;
}

void SqliteDatabase::close()
{
    kept_.clear();
    logWritten_ = nullptr;
    if (db_) {
        // If a caller still holds a statement, this form lets the connection linger until that
        // statement is finalized instead of refusing to close.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqliteDatabase::exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

SqliteStatement SqliteDatabase::prepare(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    return SqliteStatement(db_, stmt);
}

SqliteStatement& SqliteDatabase::kept(const char* sql)
{
    for (auto& [text, statement] : kept_) {
        if (text == sql) {
            // Reset keeps the earlier bindings, so a caller must bind each parameter again or run
            // with the previous values.
            statement->reset();
            return *statement;
        }
    }
    SqliteStatement made = prepare(sql);
    if (!made.isValid()) {
        // The failure is not remembered: a later call prepares again and can succeed, for instance
        // once the table exists.
        invalid_ = SqliteStatement();
        return invalid_;
    }
    // The unique_ptr keeps the statement's address fixed when the vector grows, so references
    // handed out earlier stay good.
    kept_.emplace_back(sql, std::make_unique<SqliteStatement>(std::move(made)));
    return *kept_.back().second;
}

void SqliteDatabase::onLogWritten(std::function<void(int pages)> written)
{
    if (!db_)
        return;
    logWritten_ = std::move(written);
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
            if (const auto& written = static_cast<SqliteDatabase*>(self)->logWritten_)
                written(pages);
            // Any other code would be reported as an error by the statement that committed,
            // although the commit stands.
            return SQLITE_OK;
        },
        this);
}

qint64 SqliteDatabase::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int SqliteDatabase::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

// Autocommit goes off at BEGIN and returns at COMMIT or any rollback, including one SQLite makes
// itself after an error.
bool SqliteDatabase::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

QString SqliteDatabase::errorMessage() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("database not open");
}

bool SqliteDatabase::flushCache() { return db_ && sqlite3_db_cacheflush(db_) == SQLITE_OK; }

void SqliteDatabase::setBusyTimeout(int ms)
{
    if (db_)
        sqlite3_busy_timeout(db_, ms);
}

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff gives 5, SQLITE_BUSY.
int SqliteDatabase::errorCode() const { return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_CANTOPEN; }

std::optional<qint64> SqliteDatabase::pragmaInt(const char* name)
{
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    SqliteStatement stmt = prepare(sql.constData());
    if (!stmt.isValid() || !stmt.step())
        return std::nullopt;
    return stmt.columnInt64(0);
}
