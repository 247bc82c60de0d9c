#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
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
    // Applies several changes and makes them durable together; by default one by one.
    virtual bool writeMany(const std::vector<Change>& changes);
    // The same, free to move the values out of `changes`; by default writeMany.
    virtual bool writeManyTaking(std::vector<Change>& changes) { return writeMany(changes); }
    virtual bool writeClear() = 0;
    virtual QStringList allKeys() const = 0;
    virtual bool fits(const std::vector<Change>& /*changes*/) const { return true; }

private:
    bool put(const QString& key, std::optional<Json> value);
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

    explicit JsonFilePreferenceStore(QString filePath);

    // One text value of the file at `filePath`, read without changing anything on
    // disk (no temporary is removed, nothing is set aside); nothing when the file
    // is missing, too large or unreadable, or the value is not text.
    static std::optional<QString> peekString(const QString& filePath, const QString& key);
    const QString& filePath() const { return path_; }

    // Test seam: called with the bytes about to be written; returning false
    // abandons the write midway, as a crash or a full disk would. Set it before
    // the store is shared with other threads.
    using WriteHook = std::function<bool(const QByteArray&)>;
    void setWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }

protected:
    std::optional<Json> stored(const QString& key) const override;
    bool write(const QString& key, std::optional<Json> value) override;
    bool writeMany(const std::vector<Change>& changes) override;
    bool writeManyTaking(std::vector<Change>& changes) override;
    bool writeClear() override;
    QStringList allKeys() const override;
    bool fits(const std::vector<Change>& changes) const override;
    std::optional<qint64> room(const QString& key) const override;
    std::optional<QString> setAside() const override { return setAside_; }

private:
    void load();
    // Makes `changes` and stores the document, moving the new values out of them.
    bool persistTaking(std::vector<Change>& changes);
    static std::string fileText(const Json& document);
    // Moves a file too large to read to the first free set-aside name: renaming
    // neither reads nor copies its bytes.
    std::optional<QString> moveAside() const;
    void removeLeftoverTemporaries() const;
    // Copies the unreadable file to the first free numbered name; a copy with the
    // same bytes counts as done.
    std::optional<QString> copyAside() const;
    // Writes `document` and, once it is durable, makes it the store's (the one it
    // replaces is left in `document`, to be freed outside the lock).
    bool persist(Json& document);

    QString path_;
    Json document_ = Json::object();
    bool unreadable_ = false;  // the file on disk has no copy aside yet
    std::optional<QString> setAside_;
    WriteHook writeHook_;
    qint64 fileSize_ = 0;  // of the file as last read or written
    qint64 writtenSize_ = 2;  // of document_ as the writer writes it
};

// Process-wide access to the preference store in use.
class Preferences {
public:
    static PreferenceStore& store();
    // Installs a store; nullptr restores the file store in the config folder.
    static void setStore(std::unique_ptr<PreferenceStore> store);
    static QString defaultFilePath();
};
