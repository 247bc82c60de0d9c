#include "platform/PreferenceStore.h"

#include "platform/AppPaths.h"
#include "platform/WriteFailure.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThread>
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
    std::unique_lock change(changing_);
    if (!staging_) {
        const bool ok = writeClear();
        change.unlock();
        return ok && settled(false);
    }
    // A store that writes in the background may put its document back while this
    // reads it (a write that failed is undone there): read as readers do.
    QStringList present;
    {
        std::shared_lock read(reading_);
        present = keysHeld();
    }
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
    std::unique_lock change(changing_);
    if (!staging_) {
        const bool ok = write(key, std::move(value));
        change.unlock();
        return ok && settled(false);
    }
    publish([&] { stage(key, std::move(value)); });
    return true;
}

bool PreferenceStore::setAll(std::vector<Change> changes)
{
    std::unique_lock change(changing_);
    if (changes.empty())
        return true;
    if (!staging_) {
        const bool ok = writeManyTaking(changes);
        change.unlock();
        return ok && settled(false);
    }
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
    std::unique_lock change(changing_);
    // Readers go on seeing the staged values until the store holds them, so no read
    // in between finds the values of before.
    const bool ok = staged_.empty() || writeMany(staged_);
    std::vector<Change> done;
    publish([&] {
        staging_ = false;
        done.swap(staged_);
    });
    change.unlock();
    // A restore goes on only once its preferences are durable.
    return ok && settled(true);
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
    std::unique_lock change(changing_);
    if (changes.empty())
        return true;
    const bool ok = writeManyTaking(changes);
    change.unlock();
    return ok && settled(true);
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

namespace {

// The change a thread made last in a store that writes in the background: the one
// settled() waits for.
thread_local quint64 lastTaken = 0;

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void JsonFilePreferenceStore::Document::index()
{
    at.clear();
    at.reserve(entries.size());
    written = 2;
    for (size_t i = 0; i < entries.size(); ++i) {
        at.emplace(entries[i].key, i);
        written += entries[i].line;
    }
}

JsonFilePreferenceStore::JsonFilePreferenceStore(QString filePath, Writing writing)
    : path_(std::move(filePath))
    , writing_(writing)
    , document_(std::make_shared<const Document>())
{
    load();
}

JsonFilePreferenceStore::~JsonFilePreferenceStore()
{
    flush();
    {
        std::lock_guard lock(queueLock_);
        stopping_ = true;
    }
    queued_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

void JsonFilePreferenceStore::setWriteHook(WriteHook hook)
{
    std::lock_guard lock(hookLock_);
    writeHook_ = std::move(hook);
}

qint64 JsonFilePreferenceStore::lineBytes(const std::string& key, const Json& value)
{
    // Two blanks, the quoted key, ": ", the value, ",\n" (the last line's "\n" and the
    // closing "}" take as much).
    return 2 + storedTextBytes(std::string_view(key)) + 2 + writtenBytes(value, 2) + 2;
}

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
        auto document = std::make_shared<Document>();
        document->entries.reserve(parsed->size());
        for (auto it = parsed->begin(); it != parsed->end(); ++it) {
            const qint64 line = lineBytes(it.key(), it.value());
            document->entries.push_back({ it.key(), std::make_shared<const Json>(std::move(it.value())), line });
        }
        document->index();
        document_ = std::move(document);
        fileSize_ = file.size();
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
    const Document& document = *document_;
    const auto it = document.at.find(key.toStdString());
    if (it == document.at.end())
        return std::nullopt;
    return *document.entries[it->second].value;
}

bool JsonFilePreferenceStore::writeFile(const Document& document, WriteFailure::Cause& cause)
{
    cause = WriteFailure::Cause::unknown;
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
    const auto failed = [this, &file, &cause] {
        const QString folder = QFileInfo(path_).absolutePath();
        cause = WriteFailure::ofFolder(folder, file.error() == QFileDevice::ResourceError);
        WriteFailure::noteIn(cause, folder);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    WriteHook hook;
    {
        std::lock_guard lock(hookLock_);
        hook = writeHook_;
    }
    if (hook && !hook(bytes)) {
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
    publish([&] { fileSize_ = bytes.size(); });
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

JsonFilePreferenceStore::Snapshot JsonFilePreferenceStore::changed(std::vector<Change>& changes, std::vector<Undo>* undo) const
{
    // The entries are copied as pointers: a value that does not change is shared with
    // the document before, however large it is.
    auto next = std::make_shared<Document>(*document_);
    for (Change& change : changes) {
        const std::string k = change.key.toStdString();
        const auto it = next->at.find(k);
        const bool present = it != next->at.end();
        const size_t position = present ? it->second : next->entries.size();
        Undo step;
        if (undo) {
            step.key = k;
            step.position = position;
            if (present) {
                step.before = next->entries[position].value;
                step.beforeLine = next->entries[position].line;
            }
        }
        if (change.value) {
            const qint64 line = lineBytes(k, *change.value);
            auto value = std::make_shared<const Json>(std::move(*change.value));
            step.after = value;
            if (present) {
                next->entries[position].value = std::move(value);
                next->entries[position].line = line;
            } else {
                next->at.emplace(k, position);
                next->entries.push_back({ k, std::move(value), line });
            }
        } else if (present) {
            next->entries.erase(next->entries.begin() + qsizetype(position));
            next->index();
        }
        if (undo)
            undo->push_back(std::move(step));
    }
    changes.clear();
    next->index();
    return next;
}

bool JsonFilePreferenceStore::take(Snapshot next, std::vector<Undo> undo)
{
    if (next->written > kMaxFileBytes) {
        // A larger file would be set aside at the next start.
        qWarning() << "Preferenze: scrittura rifiutata, il file supererebbe" << kMaxFileBytes << "byte";
        return false;
    }
    if (writing_ == Writing::waited) {
        WriteFailure::Cause cause;
        if (!writeFile(*next, cause))
            return false;
        publish([&] { document_.swap(next); });
        return true;
    }
    const bool told = !onWindowThread();
    quint64 generation = 0;
    {
        std::lock_guard lock(queueLock_);
        generation = ++accepted_;
        waiting_ = next;
        if (!writer_.joinable())
            writer_ = std::thread([this] { writerLoop(); });
    }
    for (Undo& step : undo) {
        step.generation = generation;
        step.told = told;
        undo_.push_back(std::move(step));
    }
    publish([&] { document_.swap(next); });
    queued_.notify_one();
    lastTaken = generation;
    return true;
}

void JsonFilePreferenceStore::writerLoop()
{
    for (;;) {
        Snapshot document;
        quint64 upTo = 0;
        {
            std::unique_lock lock(queueLock_);
            queued_.wait(lock, [this] { return waiting_ || stopping_; });
            if (!waiting_)
                return;
            document = std::exchange(waiting_, nullptr);
            upTo = accepted_;
        }
        WriteFailure::Cause cause = WriteFailure::Cause::unknown;
        const bool ok = writeFile(*document, cause);
        document.reset();
        bool tell = false;
        {
            std::lock_guard lock(documentLock_);
            if (ok) {
                std::erase_if(undo_, [upTo](const Undo& step) { return step.generation <= upTo; });
            } else {
                undo(upTo, tell);
            }
        }
        {
            std::lock_guard lock(queueLock_);
            if (!ok) {
                outcomes_.push_back({ finished_ + 1, upTo });
                if (outcomes_.size() > 256)
                    outcomes_.pop_front();
                failedSinceFlush_ = true;
            }
            finished_ = upTo;
        }
        written_.notify_all();
        if (!ok) {
            qWarning().noquote() << "Preferenze: scrittura non riuscita, modifiche annullate" << path_;
            if (tell)
                Preferences::reportLateFailure(cause, QFileInfo(path_).absolutePath());
        }
    }
}

void JsonFilePreferenceStore::undo(quint64 upTo, bool& tell)
{
    auto next = std::make_shared<Document>(*document_);
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        if (step->generation > upTo)
            continue;
        tell = tell || !step->told;
        const auto it = next->at.find(step->key);
        const bool present = it != next->at.end();
        // A later change of the key stands: it is written with the next snapshot.
        if ((present ? next->entries[it->second].value : nullptr) != step->after)
            continue;
        if (step->before && present) {
            next->entries[it->second].value = step->before;
            next->entries[it->second].line = step->beforeLine;
        } else if (step->before) {
            const size_t position = std::min(step->position, next->entries.size());
            next->entries.insert(next->entries.begin() + qsizetype(position), { step->key, step->before, step->beforeLine });
        } else if (present) {
            next->entries.erase(next->entries.begin() + qsizetype(it->second));
        }
        next->index();
    }
    std::erase_if(undo_, [upTo](const Undo& step) { return step.generation <= upTo; });
    next->index();
    Snapshot undone = std::move(next);
    publish([&] { document_.swap(undone); });
    // A snapshot taken after the failed one still holds its changes: the document as
    // it now stands takes its place.
    std::lock_guard lock(queueLock_);
    if (waiting_)
        waiting_ = document_;
}

bool JsonFilePreferenceStore::settled(bool wait)
{
    const quint64 mine = std::exchange(lastTaken, 0);
    if (writing_ == Writing::waited || mine == 0 || (!wait && onWindowThread()))
        return true;
    std::unique_lock lock(queueLock_);
    written_.wait(lock, [this, mine] { return finished_ >= mine; });
    return std::none_of(outcomes_.begin(), outcomes_.end(),
        [mine](const Outcome& failed) { return failed.from <= mine && mine <= failed.to; });
}

bool JsonFilePreferenceStore::flush()
{
    if (writing_ == Writing::waited)
        return true;
    std::unique_lock lock(queueLock_);
    const quint64 target = accepted_;
    written_.wait(lock, [this, target] { return finished_ >= target; });
    return !std::exchange(failedSinceFlush_, false);
}

bool JsonFilePreferenceStore::write(const QString& key, std::optional<Json> value)
{
    std::vector<Change> one { { key, std::move(value) } };
    // Not through the overridable entry: a one-key write is not a several-key write.
    return JsonFilePreferenceStore::writeManyTaking(one);
}

std::string JsonFilePreferenceStore::fileText(const Document& document)
{
    // Written as the JSON writer writes the whole object (two blanks a level, nothing
    // escaped that need not be, malformed text replaced), entry by entry from the
    // shared values, without a document of its own.
    if (document.entries.empty())
        return "{}";
    std::string text;
    text.reserve(size_t(document.written));
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(text), ' ',
        Json::error_handler_t::replace);
    text += "{\n";
    for (size_t i = 0; i < document.entries.size(); ++i) {
        const Entry& entry = document.entries[i];
        text += "  ";
        writer.dump(Json(entry.key), true, false, 2, 2);
        text += ": ";
        writer.dump(*entry.value, true, false, 2, 2);
        text += i + 1 < document.entries.size() ? ",\n" : "\n";
    }
    text += "}";
    return text;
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
    const Document& document = *document_;
    const std::string k = key.toStdString();
    qint64 others = fileSize_;
    const auto it = document.at.find(k);
    if (it != document.at.end()) {
        // Its line: two blanks, the quoted key, ": ", the value and ",\n".
        const Json& stored = *document.entries[it->second].value;
        const qint64 value = stored.is_string() ? storedTextBytes(std::string_view(stored.get_ref<const std::string&>()))
                                                : qint64(json::dump(stored).toUtf8().size());
        others -= qint64(k.size()) + 2 + 4 + value + 2;
    }
    return kMaxFileBytes - others;
}

bool JsonFilePreferenceStore::fits(const std::vector<Change>& changes) const
{
    // The file is rewritten whole, so its size is what the writer makes of the
    // document with the changes, counted entry by entry: a restore's calendar into a
    // nearly full file must not copy and write tens of megabytes only to learn that.
    const Document& document = *document_;
    qint64 size = document.written;
    QSet<QString> seen;
    // The last change of a key is the one that stays.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (seen.contains(change->key))
            continue;
        seen.insert(change->key);
        const std::string k = change->key.toStdString();
        if (const auto it = document.at.find(k); it != document.at.end())
            size -= document.entries[it->second].line;
        if (change->value)
            size += lineBytes(k, *change->value);
    }
    return changes.empty() || size <= kMaxFileBytes;
}

bool JsonFilePreferenceStore::writeMany(const std::vector<Change>& changes)
{
    std::vector<Change> taken = changes;
    return JsonFilePreferenceStore::writeManyTaking(taken);
}

bool JsonFilePreferenceStore::writeManyTaking(std::vector<Change>& changes)
{
    std::lock_guard lock(documentLock_);
    std::vector<Undo> undo;
    Snapshot next = changed(changes, writing_ == Writing::inBackground ? &undo : nullptr);
    return take(std::move(next), std::move(undo));
}

bool JsonFilePreferenceStore::writeClear()
{
    std::vector<Change> every;
    {
        std::lock_guard lock(documentLock_);
        for (const Entry& entry : document_->entries)
            every.push_back({ QString::fromStdString(entry.key), std::nullopt });
    }
    if (every.empty()) {
        // Still written: a clear leaves an empty file, not an unreadable one.
        std::lock_guard lock(documentLock_);
        return take(std::make_shared<const Document>(), {});
    }
    return JsonFilePreferenceStore::writeManyTaking(every);
}

QStringList JsonFilePreferenceStore::allKeys() const
{
    QStringList out;
    for (const Entry& entry : document_->entries)
        out << QString::fromStdString(entry.key);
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
        current() = std::make_unique<JsonFilePreferenceStore>(defaultFilePath(), JsonFilePreferenceStore::Writing::inBackground);
    return *current();
}

namespace {

std::mutex& reporting()
{
    static std::mutex mutex;
    return mutex;
}

Preferences::LateFailureReport& lateReport()
{
    static Preferences::LateFailureReport report;
    return report;
}

} // namespace

void Preferences::setLateFailureReport(LateFailureReport report)
{
    std::lock_guard lock(reporting());
    lateReport() = std::move(report);
}

void Preferences::reportLateFailure(WriteFailure::Cause cause, const QString& folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [cause, folder] {
        LateFailureReport report;
        {
            std::lock_guard lock(reporting());
            report = lateReport();
        }
        if (report)
            report(cause, folder);
    }, Qt::QueuedConnection);
}

void Preferences::setStore(std::unique_ptr<PreferenceStore> store)
{
    std::unique_ptr<PreferenceStore> replaced;
    {
        std::lock_guard lock(installing());
        replaced = std::exchange(current(), std::move(store));
    }
}
