#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The key-value preference store: strings, booleans, integers, floating-point numbers
// and string lists, each key holding one plain JSON value. Every setter returns
// whether the value is durably stored.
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
    bool remove(const QString& key);
    bool clear();

    QStringList keys() const;

    virtual std::optional<Json> raw(const QString& key) const = 0;

    // Where an unreadable preference file found at start was copied, so the user
    // can be told once; nothing when the file was readable.
    virtual std::optional<QString> setAsideAtStart() const { return std::nullopt; }

protected:
    // Applies a change (a value, or nothing to remove) and makes it durable.
    virtual bool write(const QString& key, std::optional<Json> value) = 0;
    virtual bool writeClear() = 0;
    virtual QStringList allKeys() const = 0;
};

// In-memory twin for tests.
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<Json> raw(const QString& key) const override;

    // Makes every following write fail, to test how callers report it.
    void setFailWrites(bool fail) { failWrites_ = fail; }

protected:
    bool write(const QString& key, std::optional<Json> value) override;
    bool writeClear() override;
    QStringList allKeys() const override;

private:
    std::map<QString, Json> values_;
    bool failWrites_ = false;
};

// One JSON object in `preferences.json`, rewritten atomically (write a temporary
// file, then rename) with mode 0600 on every change. A file that cannot be read, is
// nested deeper than files from outside may be, or is larger than kMaxFileBytes is
// copied aside at start (`preferences.json.unreadable`, then `.unreadable.2`, ...;
// no earlier copy is ever overwritten) and the store starts empty. Temporary files
// left by a write that was cut off are removed at start.
class JsonFilePreferenceStore : public PreferenceStore {
public:
    // Far above what a club's teams, calendar, sheets and certificates reach, and
    // small enough that rewriting the file on every change stays quick.
    static constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;

    explicit JsonFilePreferenceStore(QString filePath);

    std::optional<Json> raw(const QString& key) const override;
    std::optional<QString> setAsideAtStart() const override { return setAside_; }
    const QString& filePath() const { return path_; }

    // Test seam: called with the bytes about to be written; returning false
    // abandons the write midway, as a crash or a full disk would.
    using WriteHook = std::function<bool(const QByteArray&)>;
    void setWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }

protected:
    bool write(const QString& key, std::optional<Json> value) override;
    bool writeClear() override;
    QStringList allKeys() const override;

private:
    void load();
    void removeLeftoverTemporaries() const;
    // Copies the unreadable file to the first free numbered name; a copy with the
    // same bytes counts as done.
    std::optional<QString> copyAside() const;
    bool persist(const Json& document);

    QString path_;
    Json document_ = Json::object();
    bool unreadable_ = false;  // the file on disk has no copy aside yet
    std::optional<QString> setAside_;
    WriteHook writeHook_;
};

// Process-wide access to the preference store in use.
class Preferences {
public:
    static PreferenceStore& store();
    // Installs a store; nullptr restores the file store in the config folder.
    static void setStore(std::unique_ptr<PreferenceStore> store);
    static QString defaultFilePath();
};
