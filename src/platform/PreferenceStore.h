#pragma once

#include "core/Json.h"
#include "platform/WriteFailure.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

// The key-value preference store: strings, booleans, integers, floating-point numbers
// and string lists, each key holding one plain JSON value. Every setter returns
// whether the value is durably stored.
//
// Any thread may read and change it. Changes are made one at a time, each whole;
// a read waits only for the moment a finished change takes its place, never for the
// file being written, so a worker rewriting a large file does not hold the window.
// Nothing is called back while a change holds the store, except the file store's
// write hook, which must not change the store.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;  // integers read as doubles too
    std::optional<QStringList> getStringList(const QString& key) const;
    bool contains(const QString& key) const { return raw(key).has_value(); }

    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);  // refuses non-finite numbers
    bool setStringList(const QString& key, const QStringList& value);
    // Stores a value as raw() returned it, whatever its type.
    bool setRaw(const QString& key, const Json& value);
    // The same without a copy: a great list's text is only moved.
    bool setRaw(const QString& key, Json&& value) { return put(key, std::move(value)); }
    bool remove(const QString& key);
    bool clear();

    QStringList keys() const;

    // The value under `key` as stored, or as staged while staging.
    std::optional<Json> raw(const QString& key) const;

    // Staging holds every change in memory: reads see the changes, nothing reaches
    // the file until commitStaged writes them all at once. A restore stages its
    // preference changes so that they become durable together with its matches.
    struct Change {
        QString key;
        std::optional<Json> value;  // nothing: the key is removed
    };
    // Several changes made durable together (the file is written once, not once per
    // key), or staged with the others while staging; on failure none of them is kept.
    bool setAll(std::vector<Change> changes);
    bool isStaging() const;
    void beginStaging();
    // The staged changes in the order they were first made.
    std::vector<Change> stagedChanges() const;
    // Ends staging and hands the staged changes over as they are, without copying
    // them: a restore's calendar of tens of megabytes is moved, not duplicated.
    // Reads see the stored values again.
    std::vector<Change> takeStaged();
    // Makes the staged changes durable in one write and ends staging; on failure
    // nothing of them is kept, in memory or on disk.
    bool commitStaged();
    void discardStaged();
    // Whether the staged changes can be made durable at all: a store with a size
    // limit answers before anything is written, so that a restore that could not end
    // is refused rather than left half done.
    bool stagedFit() const;
    // The same for changes taken from the store (any thread).
    bool changesFit(const std::vector<Change>& changes) const;
    // Makes `changes` durable in one write, outside any staging, consuming their
    // values instead of copying them (any thread); on failure nothing of them is kept.
    bool writeChanges(std::vector<Change> changes);
    // Staged with the others while staging, else made durable as writeChanges does:
    // which of the two is decided under the store's lock, so a staging that starts or
    // ends on another thread meanwhile cannot send the changes the other way.
    bool stageOrWrite(std::vector<Change> changes);
    // How many bytes a value under `key` may take in the store's file in place of the
    // one it holds; nothing when the store sets no limit.
    std::optional<qint64> roomFor(const QString& key) const;
    // What a text takes as a value in the file: quoted, its quotes, backslashes and
    // control characters escaped as the file's writer escapes them.
    static qint64 storedTextBytes(const QByteArray& utf8);
    static qint64 storedTextBytes(std::string_view utf8);

    // Where an unreadable preference file found at start was copied, so the user
    // can be told once; nothing when the file was readable.
    std::optional<QString> setAsideAtStart() const;

    // Waits until every change made so far is in the file; false when one of them
    // could not be written since the last flush (it was then undone in memory too).
    // A quit calls it before the data folder is given up.
    virtual bool flush() { return true; }

protected:
    // A change (write, writeMany, writeClear) runs alone; it makes its result visible
    // to readers inside publish, which is as short as a swap should be.
    template <class Publish> void publish(Publish&& apply)
    {
        std::unique_lock lock(reading_);
        apply();
    }
    virtual std::optional<qint64> room(const QString& /*key*/) const { return std::nullopt; }
    virtual std::optional<QString> setAside() const { return std::nullopt; }

    virtual std::optional<Json> stored(const QString& key) const = 0;
    // Applies a change (a value, or nothing to remove) and makes it durable.
    virtual bool write(const QString& key, std::optional<Json> value) = 0;
    // Applies several changes and makes them durable together; by default one by one,
    // the earlier ones put back when one fails. The caller waits for their outcome and
    // is told it by the result.
    virtual bool writeMany(const std::vector<Change>& changes);
    // The same, free to move the values out of `changes`. `waited`: the caller waits
    // for the outcome itself, so a failure is not told anywhere else.
    virtual bool writeManyTaking(std::vector<Change>& changes, bool waited);
    virtual bool writeClear() = 0;
    virtual QStringList allKeys() const = 0;
    virtual bool fits(const std::vector<Change>& /*changes*/) const { return true; }
    // Called after a change, outside the store's locks: for a store that writes in the
    // background, waits for the change's write when the caller must know its outcome
    // (always when `wait`; otherwise when it is not the window's thread).
    virtual bool settled(bool /*wait*/) { return true; }

private:
    bool put(const QString& key, std::optional<Json> value);
    // Makes `changes` the store's: setAll, writeChanges and stageOrWrite go through
    // here. With `wait` the outcome is the file's; with `mayStage` they join a staging
    // going on instead.
    bool change(std::vector<Change>& changes, bool wait, bool mayStage);
    // Puts a change among the staged ones (inside publish).
    void stage(const QString& key, std::optional<Json> value);
    QStringList keysHeld() const;

    // Taken by every change for its whole length, before reading_.
    mutable std::mutex changing_;
    // Shared by readers; taken alone only to publish a change.
    mutable std::shared_mutex reading_;
    bool staging_ = false;
    std::vector<Change> staged_;
};

// In-memory twin for tests.
class MemoryPreferenceStore : public PreferenceStore {
public:
    // Makes every following write fail, to test how callers report it.
    void setFailWrites(bool fail) { failWrites_ = fail; }

protected:
    std::optional<Json> stored(const QString& key) const override;
    bool write(const QString& key, std::optional<Json> value) override;
    bool writeClear() override;
    QStringList allKeys() const override;

private:
    std::map<QString, Json> values_;
    std::atomic_bool failWrites_ = false;
};

// One JSON object in `preferences.json`, rewritten atomically (write a temporary
// file, then rename) with mode 0600 on every change. A file that cannot be read or
// is nested deeper than files from outside may be is copied aside at start
// (`preferences.json.unreadable`, then `.unreadable.2`, ...; no earlier copy is ever
// overwritten); one larger than kMaxFileBytes is moved there by its size alone,
// without reading it. The store then starts empty. Temporary files
// left by a write that was cut off are removed at start.
//
// The file holds the calendar too and can take tens of megabytes, so a store made
// with Writing::inBackground writes it on a thread of its own: a change is seen by
// every read at once, and the writer, as it starts a write, takes the entries as they
// then stand, sharing their values with the store (nothing is copied): the changes
// made while a write runs go out together in the next one, so the file never goes
// back to an older state. A change made on the window's thread returns once it is
// taken (or refused by the size limit); one made on any other thread, or by a
// caller that waits for it (writeChanges, commitStaged), waits for its own write, as
// every change of a store made with Writing::waited does. A background write that
// fails undoes its changes in memory; it is told to the window's thread through
// Preferences::setLateFailureReport unless every caller it undid learns it from
// its own result.
class JsonFilePreferenceStore : public PreferenceStore {
public:
    // Far above what a club's teams, calendar, sheets and certificates reach, and
    // small enough that rewriting the file on every change stays quick.
    static constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;

    // The bytes `value` takes in the file, written as an entry's value is (its
    // nesting's blanks, the writer's escapes), counted without writing it.
    static qint64 writtenBytes(const Json& value, qint64 indent = 2);
    // The bytes the file takes holding `document`.
    static qint64 fileSize(const Json& document);

    enum class Writing { waited, inBackground };
    explicit JsonFilePreferenceStore(QString filePath, Writing writing = Writing::waited);
    ~JsonFilePreferenceStore() override;
    JsonFilePreferenceStore(const JsonFilePreferenceStore&) = delete;
    JsonFilePreferenceStore& operator=(const JsonFilePreferenceStore&) = delete;

    // One text value of the file at `filePath`, read without changing anything on
    // disk (no temporary is removed, nothing is set aside); nothing when the file
    // is missing, too large or unreadable, or the value is not text.
    static std::optional<QString> peekString(const QString& filePath, const QString& key);
    const QString& filePath() const { return path_; }

    // Test seam: called with the bytes about to be written; returning false
    // abandons the write midway, as a crash or a full disk would.
    using WriteHook = std::function<bool(const QByteArray&)>;
    void setWriteHook(WriteHook hook);

    bool flush() override;

protected:
    std::optional<Json> stored(const QString& key) const override;
    bool write(const QString& key, std::optional<Json> value) override;
    bool writeMany(const std::vector<Change>& changes) override;
    bool writeManyTaking(std::vector<Change>& changes, bool waited) override;
    bool writeClear() override;
    QStringList allKeys() const override;
    bool fits(const std::vector<Change>& changes) const override;
    std::optional<qint64> room(const QString& key) const override;
    std::optional<QString> setAside() const override { return setAside_; }
    bool settled(bool wait) override;

private:
    // One entry of the file, its value shared with the writer's copy of the entries.
    struct Entry {
        std::string key;
        std::shared_ptr<const Json> value;
        qint64 line = 0;  // the bytes its line takes in the file
    };
    // The document as the file lays it out: entries in file order, an index by key,
    // the bytes the whole file takes. A change edits it in place, costing what it
    // changes: the values it does not touch are neither copied nor measured again.
    struct Document {
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> at;
        qint64 written = 2;
        void index();
        // Replaces the value of `key`, or appends the key.
        void put(const std::string& key, std::shared_ptr<const Json> value, qint64 line);
        void insert(size_t position, Entry entry);
        void erase(size_t position);
    };
    // A change as the background writer may have to undo it.
    struct Undo {
        quint64 generation = 0;
        std::string key;
        std::shared_ptr<const Json> before;  // nothing: the key was absent
        qint64 beforeLine = 0;
        size_t position = 0;  // where the entry stood before
        bool appended = false;  // the change added the key, at the end
        bool told = false;  // the caller waits for its outcome itself
    };
    // The changes from..to that one failed background write carried.
    struct Outcome {
        quint64 from = 0;
        quint64 to = 0;
    };

    void load();
    static qint64 lineBytes(const std::string& key, const Json& value);
    // The line of each change with a value (0 for a removal) when the document with
    // `changes` made stays within kMaxFileBytes; nothing when it would not.
    std::optional<std::vector<qint64>> measured(const std::vector<Change>& changes) const;
    // Makes `changes` in `document`, their values moved in; with `undo`, what each
    // change replaced is noted there.
    static void apply(Document& document, std::vector<Change>& changes, const std::vector<qint64>& lines,
        std::vector<Undo>* undo);
    // Hands the changes just made to the writer (under documentLock_).
    void queue(std::vector<Undo> undo, bool told);
    static std::string fileText(const Document& document);
    // Moves a file too large to read to the first free set-aside name: renaming
    // neither reads nor copies its bytes.
    std::optional<QString> moveAside() const;
    void removeLeftoverTemporaries() const;
    // Copies the unreadable file to the first free numbered name; a copy with the
    // same bytes counts as done.
    std::optional<QString> copyAside() const;
    // Writes `document` to the file; the cause of a failure is noted in `cause`.
    bool writeFile(const Document& document, WriteFailure::Cause& cause);
    // Writes `next` to the file and, once it is there, makes it what readers see.
    bool writeThenShow(Document& next);
    void writerLoop();
    void undo(quint64 upTo, bool& tell);

    QString path_;
    const Writing writing_;
    // Taken by every change for its whole length (inside the base class's change lock),
    // by the writer to copy the entries it writes and to undo a failed write.
    std::mutex documentLock_;
    // Read under the base class's read lock, changed inside publish.
    Document document_;
    bool unreadable_ = false;  // the file on disk has no copy aside yet (the writer's)
    std::optional<QString> setAside_;
    std::mutex hookLock_;
    WriteHook writeHook_;

    // The background writer's hand-over, under queueLock_.
    std::mutex queueLock_;
    std::condition_variable queued_;  // a change waits for its write, or the writer is to stop
    std::condition_variable written_;  // a write ended
    bool pending_ = false;  // changes were made since the writer last copied the entries
    quint64 accepted_ = 0;  // the generation of the newest change taken
    quint64 finished_ = 0;  // every change up to it has had its write
    std::deque<Outcome> outcomes_;  // the latest failed writes
    bool failedSinceFlush_ = false;
    bool stopping_ = false;
    std::vector<Undo> undo_;  // under documentLock_
    std::thread writer_;
};

// Process-wide access to the preference store in use.
class Preferences {
public:
    static PreferenceStore& store();
    // Installs a store; nullptr restores the file store in the config folder.
    static void setStore(std::unique_ptr<PreferenceStore> store);
    static QString defaultFilePath();
    // Where a background write that failed after its change was taken is told, on the
    // window's thread: the cause and, when known, the folder that could not be written.
    using LateFailureReport = std::function<void(WriteFailure::Cause cause, const QString& folder)>;
    static void setLateFailureReport(LateFailureReport report);
    static void reportLateFailure(WriteFailure::Cause cause, const QString& folder);
};
