#include "platform/PreferenceStore.h"

#include "platform/AppPaths.h"
#include "platform/WriteFailure.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    auto v = raw(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return json::toQString(*v);
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    auto v = raw(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const
{
    auto v = raw(key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<qint64>();
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const
{
    auto v = raw(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const
{
    auto v = raw(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    for (const auto& item : *v) {
        if (!item.is_string())
            return std::nullopt;
        out << json::toQString(item);
    }
    return out;
}

bool PreferenceStore::setString(const QString& key, const QString& value) { return put(key, json::fromQString(value)); }
bool PreferenceStore::setBool(const QString& key, bool value) { return put(key, Json(value)); }
bool PreferenceStore::setInt(const QString& key, qint64 value) { return put(key, Json(value)); }

bool PreferenceStore::setDouble(const QString& key, double value)
{
    if (!std::isfinite(value))
        return false;
    return put(key, Json(value));
}

bool PreferenceStore::setStringList(const QString& key, const QStringList& value)
{
    Json list = Json::array();
    for (const auto& s : value)
        list.push_back(json::fromQString(s));
    return put(key, std::move(list));
}

bool PreferenceStore::setRaw(const QString& key, const Json& value) { return put(key, value); }
bool PreferenceStore::remove(const QString& key) { return put(key, std::nullopt); }

bool PreferenceStore::clear()
{
    std::lock_guard change(changing_);
    if (!staging_)
        return writeClear();
    const QStringList present = keysHeld();
    publish([&] {
        for (const QString& key : present) {
            const auto it = std::find_if(staged_.begin(), staged_.end(), [&key](const Change& c) { return c.key == key; });
            if (it != staged_.end())
                it->value.reset();
            else
                staged_.push_back({ key, std::nullopt });
        }
    });
    return true;
}

QStringList PreferenceStore::keys() const
{
    std::shared_lock read(reading_);
    return keysHeld();
}

QStringList PreferenceStore::keysHeld() const
{
    QStringList out = allKeys();
    for (const Change& change : staged_) {
        if (change.value && !out.contains(change.key))
            out << change.key;
        else if (!change.value)
            out.removeAll(change.key);
    }
    return out;
}

std::optional<Json> PreferenceStore::raw(const QString& key) const
{
    std::shared_lock read(reading_);
    for (const Change& change : staged_) {
        if (change.key == key)
            return change.value;
    }
    return stored(key);
}

void PreferenceStore::stage(const QString& key, std::optional<Json> value)
{
    for (Change& staged : staged_) {
        if (staged.key == key) {
            staged.value = std::move(value);
            return;
        }
    }
    staged_.push_back({ key, std::move(value) });
}

bool PreferenceStore::put(const QString& key, std::optional<Json> value)
{
    std::lock_guard change(changing_);
    if (!staging_)
        return write(key, std::move(value));
    publish([&] { stage(key, std::move(value)); });
    return true;
}

bool PreferenceStore::setAll(std::vector<Change> changes)
{
    std::lock_guard change(changing_);
    if (changes.empty())
        return true;
    if (!staging_)
        return writeManyTaking(changes);
    publish([&] {
        for (Change& c : changes)
            stage(c.key, std::move(c.value));
    });
    return true;
}

bool PreferenceStore::isStaging() const
{
    std::shared_lock read(reading_);
    return staging_;
}

void PreferenceStore::beginStaging()
{
    std::lock_guard change(changing_);
    std::vector<Change> dropped;
    publish([&] {
        staging_ = true;
        dropped.swap(staged_);
    });
}

std::vector<PreferenceStore::Change> PreferenceStore::stagedChanges() const
{
    std::shared_lock read(reading_);
    return staged_;
}

std::vector<PreferenceStore::Change> PreferenceStore::takeStaged()
{
    std::lock_guard change(changing_);
    std::vector<Change> taken;
    publish([&] {
        staging_ = false;
        taken.swap(staged_);
    });
    return taken;
}

bool PreferenceStore::commitStaged()
{
    std::lock_guard change(changing_);
    // Readers go on seeing the staged values until the store holds them, so no read
    // in between finds the values of before.
    const bool ok = staged_.empty() || writeMany(staged_);
    std::vector<Change> done;
    publish([&] {
        staging_ = false;
        done.swap(staged_);
    });
    return ok;
}

void PreferenceStore::discardStaged()
{
    std::lock_guard change(changing_);
    std::vector<Change> dropped;
    publish([&] {
        staging_ = false;
        dropped.swap(staged_);
    });
}

bool PreferenceStore::stagedFit() const
{
    std::shared_lock read(reading_);
    return fits(staged_);
}

bool PreferenceStore::changesFit(const std::vector<Change>& changes) const
{
    std::shared_lock read(reading_);
    return fits(changes);
}

bool PreferenceStore::writeChanges(std::vector<Change> changes)
{
    std::lock_guard change(changing_);
    return changes.empty() || writeManyTaking(changes);
}

std::optional<qint64> PreferenceStore::roomFor(const QString& key) const
{
    std::shared_lock read(reading_);
    return room(key);
}

std::optional<QString> PreferenceStore::setAsideAtStart() const
{
    std::shared_lock read(reading_);
    return setAside();
}

namespace {

// The length of the well-formed UTF-8 sequence at s[0], or 0 when it is not one
// (overlong, a surrogate, past U+10FFFF, cut short): the writer replaces those.
int sequenceLength(const unsigned char* s, size_t left)
{
    const auto tail = [s, left](size_t n, unsigned char low, unsigned char high) {
        if (left < n || s[1] < low || s[1] > high)
            return 0;
        for (size_t i = 2; i < n; ++i) {
            if (s[i] < 0x80 || s[i] > 0xBF)
                return 0;
        }
        return int(n);
    };
    const unsigned char c = s[0];
    if (c >= 0xC2 && c <= 0xDF)
        return tail(2, 0x80, 0xBF);
    if (c == 0xE0)
        return tail(3, 0xA0, 0xBF);
    if (c == 0xED)
        return tail(3, 0x80, 0x9F);
    if (c >= 0xE1 && c <= 0xEF)
        return tail(3, 0x80, 0xBF);
    if (c == 0xF0)
        return tail(4, 0x90, 0xBF);
    if (c >= 0xF1 && c <= 0xF3)
        return tail(4, 0x80, 0xBF);
    if (c == 0xF4)
        return tail(4, 0x80, 0x8F);
    return 0;
}

qint64 digits(quint64 n)
{
    qint64 count = 1;
    for (; n >= 10; n /= 10)
        ++count;
    return count;
}

} // namespace

qint64 PreferenceStore::storedTextBytes(const QByteArray& utf8)
{
    return storedTextBytes(std::string_view(utf8.constData(), size_t(utf8.size())));
}

qint64 PreferenceStore::storedTextBytes(std::string_view utf8)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    qint64 size = 2;
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
                size += 2;
            else
                size += c < 0x20 ? 6 : 1;  // \u00XX
            ++i;
            continue;
        }
        const int length = sequenceLength(s + i, n - i);
        if (length == 0) {
            // Malformed text comes neither from the parser nor from a QString; the
            // writer's own replacement decides what it takes.
            return qint64(json::dump(Json(std::string(utf8))).toUtf8().size());
        }
        size += length;
        i += size_t(length);
    }
    return size;
}

bool PreferenceStore::writeMany(const std::vector<Change>& changes)
{
    for (const Change& change : changes) {
        if (!write(change.key, change.value))
            return false;
    }
    return true;
}

// --- MemoryPreferenceStore

std::optional<Json> MemoryPreferenceStore::stored(const QString& key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

bool MemoryPreferenceStore::write(const QString& key, std::optional<Json> value)
{
    if (failWrites_)
        return false;
    publish([&] {
        if (value)
            values_[key] = std::move(*value);
        else
            values_.erase(key);
    });
    return true;
}

bool MemoryPreferenceStore::writeClear()
{
    if (failWrites_)
        return false;
    std::map<QString, Json> dropped;
    publish([&] { dropped.swap(values_); });
    return true;
}

QStringList MemoryPreferenceStore::allKeys() const
{
    QStringList out;
    for (const auto& [k, v] : values_)
        out << k;
    return out;
}

// --- JsonFilePreferenceStore

JsonFilePreferenceStore::JsonFilePreferenceStore(QString filePath) : path_(std::move(filePath)) { load(); }

void JsonFilePreferenceStore::load()
{
    removeLeftoverTemporaries();
    QFile file(path_);
    if (!file.exists())
        return;
    // Every team, player and contact: the owner's alone from the start, not only
    // after the first save (the folders and the database are narrowed at start too).
    AppPaths::makePrivateFile(path_);
    std::optional<Json> parsed;
    if (file.size() > kMaxFileBytes) {
        // Hashing or copying gigabytes would keep the window away for minutes.
        qWarning() << "Preferenze: file troppo grande" << file.size() << path_;
        setAside_ = moveAside();
        unreadable_ = !setAside_;
        if (setAside_)
            qWarning().noquote() << "Preferenze: file troppo grande, spostato in" << *setAside_;
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "Preferenze: lettura impossibile" << path_;
    else
        parsed = json::parse(file.readAll());
    if (parsed && parsed->is_object()) {
        document_ = std::move(*parsed);
        fileSize_ = file.size();
        writtenSize_ = fileSize(document_);
        return;
    }
    file.close();
    // The store starts empty; the file stays as it is until the first write, and
    // from now on also lives under a name no write touches.
    unreadable_ = true;
    setAside_ = copyAside();
    if (setAside_) {
        unreadable_ = false;
        qWarning().noquote() << "Preferenze: file illeggibile, conservato come" << *setAside_;
    } else {
        qWarning().noquote() << "Preferenze: file illeggibile, copia non riuscita" << path_;
    }
}

void JsonFilePreferenceStore::removeLeftoverTemporaries() const
{
    // QSaveFile writes next to the file as "<name>.XXXXXX" and renames at the end;
    // a kill in between leaves that file behind, possibly as large as the store.
    const QFileInfo info(path_);
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return;
    const QRegularExpression temporary(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                                  .arg(QRegularExpression::escape(info.fileName())));
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch() && !QFile::remove(dir.filePath(name)))
            qWarning().noquote() << "Preferenze: file temporaneo non rimosso" << dir.filePath(name);
    }
}

namespace {

QString asideName(const QString& path, int n)
{
    return path + QStringLiteral(".unreadable") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
}

} // namespace

std::optional<QString> JsonFilePreferenceStore::moveAside() const
{
    for (int n = 1;; ++n) {
        const QString candidate = asideName(path_, n);
        if (QFile::exists(candidate))
            continue;
        return QFile::rename(path_, candidate) ? std::optional<QString>(candidate) : std::nullopt;
    }
}

std::optional<QString> JsonFilePreferenceStore::peekString(const QString& filePath, const QString& key)
{
    QFile file(filePath);
    if (!file.exists() || file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto parsed = json::parse(file.readAll());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto it = parsed->find(key.toStdString());
    if (it == parsed->end() || !it->is_string())
        return std::nullopt;
    return json::toQString(*it);
}

std::optional<QString> JsonFilePreferenceStore::copyAside() const
{
    QFile original(path_);
    QCryptographicHash originalHash(QCryptographicHash::Sha256);
    if (!original.open(QIODevice::ReadOnly) || !originalHash.addData(&original))
        return std::nullopt;
    original.close();
    for (int n = 1;; ++n) {
        const QString candidate = asideName(path_, n);
        QFile existing(candidate);
        if (!existing.exists())
            return QFile::copy(path_, candidate) ? std::optional<QString>(candidate) : std::nullopt;
        QCryptographicHash existingHash(QCryptographicHash::Sha256);
        if (existing.size() == original.size() && existing.open(QIODevice::ReadOnly) && existingHash.addData(&existing)
            && existingHash.result() == originalHash.result())
            return candidate;
    }
}

std::optional<Json> JsonFilePreferenceStore::stored(const QString& key) const
{
    auto it = document_.find(key.toStdString());
    if (it == document_.end())
        return std::nullopt;
    return *it;
}

bool JsonFilePreferenceStore::persist(Json& document)
{
    AppPaths::makeFolder(QFileInfo(path_).absolutePath());
    if (unreadable_) {
        // Never overwrite an unreadable file that has no copy yet.
        if (!QFile::exists(path_)) {
            unreadable_ = false;
        } else if (auto aside = QFileInfo(path_).size() > kMaxFileBytes ? moveAside() : copyAside()) {
            publish([&] { setAside_ = aside; });
            unreadable_ = false;
        } else {
            return false;
        }
    }
    const std::string text = fileText(document);
    // Read in place: the file's bytes are not held twice.
    const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    if (bytes.size() > kMaxFileBytes) {
        // A larger file would be set aside at the next start.
        qWarning() << "Preferenze: scrittura rifiutata, il file supererebbe" << kMaxFileBytes << "byte";
        return false;
    }
    QSaveFile file(path_);
    const auto failed = [this, &file] {
        const QString folder = QFileInfo(path_).absolutePath();
        WriteFailure::noteIn(WriteFailure::ofFolder(folder, file.error() == QFileDevice::ResourceError), folder);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (writeHook_ && !writeHook_(bytes)) {
        file.write(bytes.left(bytes.size() / 2));
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        const bool ok = failed();
        file.cancelWriting();
        return ok;
    }
    if (!file.commit())
        return failed();
    publish([&] {
        document_.swap(document);
        fileSize_ = bytes.size();
        writtenSize_ = bytes.size();
    });
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool JsonFilePreferenceStore::write(const QString& key, std::optional<Json> value)
{
    std::vector<Change> one { { key, std::move(value) } };
    return persistTaking(one);
}

std::string JsonFilePreferenceStore::fileText(const Json& document)
{
    // The writer's own bytes (json::dump's), without a round trip through UTF-16 that
    // would hold a file of tens of megabytes three times over.
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Follows fileText's writer line by line: a non-empty object or list opens with its
// bracket and a line break, each member on a line of its own at two more blanks,
// "key": before an object's values, ",\n" after all but the last member, which ends
// with "\n", then the closing bracket at the container's own blanks.
qint64 JsonFilePreferenceStore::writtenBytes(const Json& value, qint64 indent)
{
    switch (value.type()) {
    case Json::value_t::string:
        return storedTextBytes(std::string_view(value.get_ref<const std::string&>()));
    case Json::value_t::object:
    case Json::value_t::array: {
        if (value.empty())
            return 2;
        qint64 size = indent + 2;  // "{\n" and the closing blanks and "}"
        const bool object = value.is_object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            size += indent + 2 + writtenBytes(*it, indent + 2) + 2;
            if (object)
                size += storedTextBytes(std::string_view(it.key())) + 2;
        }
        return size;
    }
    case Json::value_t::number_integer: {
        const qint64 n = value.get<qint64>();
        return n < 0 ? 1 + digits(0 - quint64(n)) : digits(quint64(n));
    }
    case Json::value_t::number_unsigned:
        return digits(value.get<quint64>());
    case Json::value_t::boolean:
        return value.get<bool>() ? 4 : 5;
    case Json::value_t::null:
        return 4;
    case Json::value_t::binary: {
        // {"bytes": [1, 2], "subtype": null} laid out on lines as an object.
        const auto& bytes = value.get_binary();
        qint64 size = 2 + (indent + 2) + 10 + 3 + (indent + 2) + 11 + 1 + indent + 1;
        for (const auto b : bytes)
            size += digits(b) + 2;
        if (!bytes.empty())
            size -= 2;
        return size + (bytes.has_subtype() ? digits(bytes.subtype()) : 4);
    }
    default:
        // A floating-point number: its shortest exact form, written without blanks.
        return qint64(json::dump(value).toUtf8().size());
    }
}

qint64 JsonFilePreferenceStore::fileSize(const Json& document) { return writtenBytes(document, 0); }

std::optional<qint64> JsonFilePreferenceStore::room(const QString& key) const
{
    const std::string k = key.toStdString();
    qint64 others = fileSize_;
    const auto it = document_.find(k);
    if (it != document_.end()) {
        // Its line: two blanks, the quoted key, ": ", the value and ",\n".
        const qint64 value = it->is_string() ? storedTextBytes(QByteArray::fromStdString(it->get_ref<const std::string&>()))
                                             : qint64(json::dump(*it).toUtf8().size());
        others -= qint64(k.size()) + 2 + 4 + value + 2;
    }
    return kMaxFileBytes - others;
}

bool JsonFilePreferenceStore::fits(const std::vector<Change>& changes) const
{
    // The file is rewritten whole, so its size is what the writer makes of the
    // document with the changes, counted entry by entry: a restore's calendar into a
    // nearly full file must not copy and write tens of megabytes only to learn that.
    const auto line = [](const std::string& key, const Json& value) {
        return 2 + storedTextBytes(std::string_view(key)) + 2 + writtenBytes(value, 2) + 2;
    };
    qint64 size = writtenSize_;
    QSet<QString> seen;
    // The last change of a key is the one that stays.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (seen.contains(change->key))
            continue;
        seen.insert(change->key);
        const std::string k = change->key.toStdString();
        if (const auto it = document_.find(k); it != document_.end())
            size -= line(k, *it);
        if (change->value)
            size += line(k, *change->value);
    }
    return changes.empty() || size <= kMaxFileBytes;
}

bool JsonFilePreferenceStore::writeMany(const std::vector<Change>& changes)
{
    std::vector<Change> taken = changes;
    return persistTaking(taken);
}

bool JsonFilePreferenceStore::writeManyTaking(std::vector<Change>& changes) { return persistTaking(changes); }

bool JsonFilePreferenceStore::persistTaking(std::vector<Change>& changes)
{
    // Every other entry copied in its place, new keys last, the changes made in their
    // order. A value about to be replaced is not copied first, as a great list would
    // be for nothing, and the new values are moved in.
    std::set<std::string> changed;
    for (const Change& change : changes)
        changed.insert(change.key.toStdString());
    Json next = Json::object();
    for (auto it = document_.begin(); it != document_.end(); ++it)
        next[it.key()] = changed.count(it.key()) ? Json() : it.value();
    for (Change& change : changes) {
        const std::string k = change.key.toStdString();
        if (change.value)
            next[k] = std::move(*change.value);
        else
            next.erase(k);
    }
    changes.clear();
    return persist(next);
}

bool JsonFilePreferenceStore::writeClear()
{
    Json next = Json::object();
    return persist(next);
}

QStringList JsonFilePreferenceStore::allKeys() const
{
    QStringList out;
    for (auto it = document_.begin(); it != document_.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// --- Preferences

namespace {

std::unique_ptr<PreferenceStore>& current()
{
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

std::mutex& installing()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

QString Preferences::defaultFilePath() { return AppPaths::configDir() + QStringLiteral("/preferences.json"); }

PreferenceStore& Preferences::store()
{
    std::lock_guard lock(installing());
    if (!current())
        current() = std::make_unique<JsonFilePreferenceStore>(defaultFilePath());
    return *current();
}

void Preferences::setStore(std::unique_ptr<PreferenceStore> store)
{
    std::unique_ptr<PreferenceStore> replaced;
    {
        std::lock_guard lock(installing());
        replaced = std::exchange(current(), std::move(store));
    }
}
