#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A small owner of one SQLite connection and its prepared statements. Every value
// is bound with a placeholder; no SQL is ever built from data.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    bool bind(int index, qint64 value);
    bool bind(int index, const QString& value);
    bool bind(int index, const QByteArray& utf8);
    bool bindNull(int index);
    // Makes the statement ready to run again; bound values stay until bound anew.
    void reset();

    // One step: true with a row ready, false when done. Errors set error().
    bool step();
    bool done() const { return done_; }
    bool failed() const { return failed_; }

    int columnType(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT, ...
    qint64 columnInt64(int column) const;
    QByteArray columnText(int column) const;
    // The text without a copy, valid until the next step or the end of the statement.
    std::string_view columnTextView(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
    bool failed_ = false;
    // Large bound texts are lent to SQLite instead of copied; these keep them alive
    // until bound anew or the statement ends.
    std::vector<std::pair<int, QByteArray>> lent_;
};

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens or creates the file, waiting up to busyTimeoutMs for another
    // connection's lock on every statement. False with error() set on failure.
    bool open(const QString& path, int busyTimeoutMs = 2000);
    // Opens an existing file for reading only. In a folder that cannot be written,
    // SQLite cannot make the files a WAL database reads through; the file is then
    // read as one nobody changes meanwhile (nothing can write there), unless
    // `live`: a second connection beside a writer must always see its commits.
    bool openReadOnly(const QString& path, bool live = false);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    void setBusyTimeout(int ms);
    // Writes the changed pages the connection holds in memory out to the file (or its
    // write-ahead log), within the open transaction.
    bool flushCache();

    bool exec(const char* sql);
    SqliteStatement prepare(const char* sql);
    // A statement prepared once and kept for this connection, ready to bind and
    // run (for the writes made on every touch). `sql` must be a string literal: it
    // is remembered by its address. Invalid when it cannot be prepared.
    SqliteStatement& kept(const char* sql);
    // Calls `written` after each commit of this connection with the number of pages
    // the write-ahead log then holds, on the committing thread, instead of SQLite's
    // own checkpoint on the commit that finds the log past 1,000 pages. Until close().
    void onLogWritten(std::function<void(int pages)> written);
    qint64 lastInsertRowId() const;
    int changes() const;
    // Inside a transaction that a failed statement has not rolled back.
    bool inTransaction() const;
    QString errorMessage() const;
    int errorCode() const;  // the primary result code of the last failure (SQLITE_BUSY, ...)
    std::optional<qint64> pragmaInt(const char* name);

private:
    sqlite3* db_ = nullptr;
    std::vector<std::pair<const char*, std::unique_ptr<SqliteStatement>>> kept_;
    std::function<void(int)> logWritten_;
    SqliteStatement invalid_;
};
