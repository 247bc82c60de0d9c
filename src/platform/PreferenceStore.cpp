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
    std::unique_lock lock(changing_);
    if (staging_) {
        publish([&] { stage(key, std::move(value)); });
        return true;
    }
    const bool ok = write(key, std::move(value));
    lock.unlock();
    return ok && settled(false);
}

bool PreferenceStore::change(std::vector<Change>& changes, bool wait, bool mayStage)
{
    std::unique_lock lock(changing_);
    if (changes.empty())
        return true;
    if (staging_ && mayStage) {
        publish([&] {
            for (Change& c : changes)
                stage(c.key, std::move(c.value));
        });
        return true;
    }
    const bool ok = writeManyTaking(changes, wait);
    lock.unlock();
    return ok && settled(wait);
}

bool PreferenceStore::setAll(std::vector<Change> changes) { return change(changes, false, true); }

bool PreferenceStore::stageOrWrite(std::vector<Change> changes) { return change(changes, true, true); }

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

bool PreferenceStore::writeChanges(std::vector<Change> changes) { return change(changes, true, false); }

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
    std::vector<Change> taken = changes;
    return writeManyTaking(taken, true);
}

bool PreferenceStore::writeManyTaking(std::vector<Change>& changes, bool /*waited*/)
{
    // One by one, putting back what the earlier ones replaced when one fails: the
    // changes are kept together or not at all.
    std::vector<Change> before;
    for (Change& change : changes) {
        std::optional<Json> replaced = stored(change.key);
        if (!write(change.key, std::move(change.value))) {
            for (auto back = before.rbegin(); back != before.rend(); ++back)
                (void)write(back->key, std::move(back->value));
            return false;
        }
        before.push_back({ change.key, std::move(replaced) });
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

void JsonFilePreferenceStore::Document::put(const std::string& key, std::shared_ptr<const Json> value, qint64 line)
{
    if (const auto it = at.find(key); it != at.end()) {
        Entry& entry = entries[it->second];
        written += line - entry.line;
        entry.value = std::move(value);
        entry.line = line;
        return;
    }
    at.emplace(key, entries.size());
    entries.push_back({ key, std::move(value), line });
    written += line;
}

void JsonFilePreferenceStore::Document::insert(size_t position, Entry entry)
{
    position = std::min(position, entries.size());
    written += entry.line;
    entries.insert(entries.begin() + qsizetype(position), std::move(entry));
    for (size_t i = position; i < entries.size(); ++i)
        at[entries[i].key] = i;
}

void JsonFilePreferenceStore::Document::erase(size_t position)
{
    written -= entries[position].line;
    at.erase(entries[position].key);
    entries.erase(entries.begin() + qsizetype(position));
    // Only the entries after it move.
    for (size_t i = position; i < entries.size(); ++i)
        at[entries[i].key] = i;
}

JsonFilePreferenceStore::JsonFilePreferenceStore(QString filePath, Writing writing)
    : path_(std::move(filePath))
    , writing_(writing)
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
        document_.entries.reserve(parsed->size());
        for (auto it = parsed->begin(); it != parsed->end(); ++it) {
            const qint64 line = lineBytes(it.key(), it.value());
            document_.entries.push_back({ it.key(), std::make_shared<const Json>(std::move(it.value())), line });
        }
        document_.index();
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
    const Document& document = document_;
    const auto it = document.at.find(key.toStdString());
    if (it == document.at.end())
        return std::nullopt;
    return *document.entries[it->second].value;
}

namespace {

// Writes entries as the JSON writer writes the whole object (two blanks a level,
// nothing escaped that need not be, malformed text replaced), entry by entry from the
// shared values, without a document of its own.
template <class Entries> void writeEntries(const Entries& entries, const nlohmann::detail::output_adapter_t<char>& out)
{
    if (entries.empty()) {
        out->write_characters("{}", 2);
        return;
    }
    nlohmann::detail::serializer<Json> writer(out, ' ', Json::error_handler_t::replace);
    out->write_characters("{\n", 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        out->write_characters("  ", 2);
        writer.dump(Json(entries[i].key), true, false, 2, 2);
        out->write_characters(": ", 2);
        writer.dump(*entries[i].value, true, false, 2, 2);
        if (i + 1 < entries.size())
            out->write_characters(",\n", 2);
        else
            out->write_character('\n');
    }
    out->write_character('}');
}

// Gathers the writer's small pieces and hands them to the file a megabyte at a time.
class FileOutput : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit FileOutput(QSaveFile& file)
        : file_(file)
    {
        buffer_.reserve(kPiece);
    }
    void write_character(char c) override
    {
        buffer_.push_back(c);
        if (buffer_.size() >= kPiece)
            hand();
    }
    void write_characters(const char* s, std::size_t length) override
    {
        buffer_.append(s, length);
        if (buffer_.size() >= kPiece)
            hand();
    }
    // Whether every byte reached the file.
    bool finish()
    {
        hand();
        return ok_;
    }

private:
    static constexpr size_t kPiece = 1 << 20;
    void hand()
    {
        if (ok_ && !buffer_.empty())
            ok_ = file_.write(buffer_.data(), qint64(buffer_.size())) == qint64(buffer_.size());
        buffer_.clear();
    }
    QSaveFile& file_;
    std::string buffer_;
    bool ok_ = true;
};

} // namespace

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
    if (document.written > kMaxFileBytes) {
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
    if (hook) {
        const std::string text = fileText(document);
        // Read in place: the file's bytes are not held twice.
        const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        if (!hook(bytes)) {
            file.write(bytes.left(bytes.size() / 2));
            file.cancelWriting();
            return false;
        }
        if (file.write(bytes) != bytes.size()) {
            const bool ok = failed();
            file.cancelWriting();
            return ok;
        }
    } else {
        // Handed to the file in pieces: the calendar's tens of megabytes are not held a
        // second time as the file's text while it is written.
        auto output = std::make_shared<FileOutput>(file);
        writeEntries(document.entries, output);
        if (!output->finish()) {
            const bool ok = failed();
            file.cancelWriting();
            return ok;
        }
    }
    if (!file.commit())
        return failed();
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void JsonFilePreferenceStore::apply(Document& document, std::vector<Change>& changes,
    const std::vector<qint64>& lines, std::vector<Undo>* undo)
{
    for (size_t i = 0; i < changes.size(); ++i) {
        Change& change = changes[i];
        std::string k = change.key.toStdString();
        const auto it = document.at.find(k);
        const bool present = it != document.at.end();
        const size_t position = present ? it->second : document.entries.size();
        Undo step;
        if (undo && present) {
            step.before = document.entries[position].value;
            step.beforeLine = document.entries[position].line;
        }
        step.position = position;
        step.appended = !present && change.value;
        if (change.value) {
            document.put(k, std::make_shared<const Json>(std::move(*change.value)), lines[i]);
        } else if (present) {
            document.erase(position);
        }
        if (undo) {
            step.key = std::move(k);
            undo->push_back(std::move(step));
        }
    }
    changes.clear();
}

void JsonFilePreferenceStore::queue(std::vector<Undo> undo, bool told)
{
    quint64 generation = 0;
    {
        std::lock_guard lock(queueLock_);
        generation = ++accepted_;
        pending_ = true;
        if (!writer_.joinable())
            writer_ = std::thread([this] { writerLoop(); });
    }
    undo_.reserve(undo_.size() + undo.size());
    for (Undo& step : undo) {
        step.generation = generation;
        step.told = told;
        undo_.push_back(std::move(step));
    }
    queued_.notify_one();
    lastTaken = generation;
}

void JsonFilePreferenceStore::writerLoop()
{
    for (;;) {
        {
            std::unique_lock lock(queueLock_);
            queued_.wait(lock, [this] { return pending_ || stopping_; });
            if (!pending_)
                return;
        }
        // The entries as they stand now, their values shared: every change taken so
        // far goes out in this write, however many came while the last one ran.
        Document document;
        quint64 upTo = 0;
        {
            std::lock_guard change(documentLock_);
            document.entries = document_.entries;
            document.written = document_.written;
            std::lock_guard lock(queueLock_);
            pending_ = false;
            upTo = accepted_;
        }
        WriteFailure::Cause cause = WriteFailure::Cause::unknown;
        const bool ok = writeFile(document, cause);
        document = {};
        bool tell = false;
        {
            std::lock_guard lock(documentLock_);
            if (ok) {
                std::erase_if(undo_, [upTo](const Undo& step) { return step.generation <= upTo; });
            } else {
                undo(upTo, tell);
            }
        }
        if (!ok) {
            qWarning().noquote() << "Preferenze: scrittura non riuscita, modifiche annullate" << path_;
            // Posted before anyone waiting for this write goes on, so a caller that
            // waited finds the notice of an earlier change already on its way.
            if (tell)
                Preferences::reportLateFailure(cause, QFileInfo(path_).absolutePath());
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
    }
}

void JsonFilePreferenceStore::undo(quint64 upTo, bool& tell)
{
    publish([&] {
        Document& document = document_;
        for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
            if (step->generation > upTo)
                continue;
            tell = tell || !step->told;
            // A later change of the key stands: it is written with the next write.
            // Should that one fail too, its undo must end at what this change found,
            // which is what the file holds, not at this change's value.
            const auto later = std::find_if(undo_.begin(), undo_.end(),
                [&](const Undo& other) { return other.generation > upTo && other.key == step->key; });
            if (later != undo_.end()) {
                later->before = step->before;
                later->beforeLine = step->beforeLine;
                later->position = step->position;
                // Added again at the end by this change, the key is out of its slot for
                // the later one too.
                later->appended = later->appended || step->appended;
                continue;
            }
            const auto it = document.at.find(step->key);
            const bool present = it != document.at.end();
            if (step->before && present && !step->appended) {
                // In its own slot: a key removed since may have moved it up, but nothing
                // moved it past another key.
                document.put(step->key, step->before, step->beforeLine);
            } else if (step->before) {
                // Removed, and perhaps added again at the end: back where it stood.
                if (present)
                    document.erase(it->second);
                document.insert(step->position, { step->key, step->before, step->beforeLine });
            } else if (present) {
                document.erase(it->second);
            }
        }
    });
    std::erase_if(undo_, [upTo](const Undo& step) { return step.generation <= upTo; });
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
    return JsonFilePreferenceStore::writeManyTaking(one, false);
}

std::string JsonFilePreferenceStore::fileText(const Document& document)
{
    std::string text;
    text.reserve(size_t(document.written));
    writeEntries(document.entries, nlohmann::detail::output_adapter<char, std::string>(text));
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
    // The document as it now stands, counted from the lines kept for its entries:
    // nothing is written out or measured again.
    const std::string k = key.toStdString();
    qint64 others = document_.written;
    if (const auto it = document_.at.find(k); it != document_.at.end())
        others -= document_.entries[it->second].line;
    // The value's own line around it: two blanks, the quoted key, ": " and ",\n".
    const qint64 around = 2 + storedTextBytes(std::string_view(k)) + 2 + 2;
    return kMaxFileBytes - others - around;
}

std::optional<std::vector<qint64>> JsonFilePreferenceStore::measured(const std::vector<Change>& changes) const
{
    // The file is rewritten whole, so its size is what the writer makes of the
    // document with the changes, counted entry by entry: a restore's calendar into a
    // nearly full file must not copy and write tens of megabytes only to learn that.
    std::vector<qint64> lines(changes.size(), 0);
    qint64 size = document_.written;
    std::set<std::string> seen;
    // The last change of a key is the one that stays.
    for (size_t i = changes.size(); i-- > 0;) {
        const Change& change = changes[i];
        const std::string k = change.key.toStdString();
        if (change.value)
            lines[i] = lineBytes(k, *change.value);
        if (!seen.insert(k).second)
            continue;
        if (const auto it = document_.at.find(k); it != document_.at.end())
            size -= document_.entries[it->second].line;
        size += lines[i];
    }
    if (size > kMaxFileBytes)
        return std::nullopt;
    return lines;
}

bool JsonFilePreferenceStore::fits(const std::vector<Change>& changes) const
{
    return changes.empty() || measured(changes).has_value();
}

bool JsonFilePreferenceStore::writeMany(const std::vector<Change>& changes)
{
    std::vector<Change> taken = changes;
    return JsonFilePreferenceStore::writeManyTaking(taken, true);
}

bool JsonFilePreferenceStore::writeManyTaking(std::vector<Change>& changes, bool waited)
{
    std::lock_guard lock(documentLock_);
    const auto lines = measured(changes);
    if (!lines) {
        // A larger file would be set aside at the next start.
        qWarning() << "Preferenze: scrittura rifiutata, il file supererebbe" << kMaxFileBytes << "byte";
        return false;
    }
    if (writing_ == Writing::waited) {
        // The file is written before anything is seen: on a copy of the entries (not
        // of their values), which a write of the whole file outweighs anyway.
        Document next = document_;
        apply(next, changes, *lines, nullptr);
        return writeThenShow(next);
    }
    std::vector<Undo> undo;
    undo.reserve(changes.size());
    publish([&] { apply(document_, changes, *lines, &undo); });
    queue(std::move(undo), waited || !onWindowThread());
    return true;
}

bool JsonFilePreferenceStore::writeThenShow(Document& next)
{
    WriteFailure::Cause cause;
    if (!writeFile(next, cause))
        return false;
    publish([&] { std::swap(document_, next); });
    return true;
}

bool JsonFilePreferenceStore::writeClear()
{
    std::lock_guard lock(documentLock_);
    // In one step, however many keys there are; still written when there are none:
    // a clear leaves an empty file, not an unreadable one.
    Document empty;
    if (writing_ == Writing::waited)
        return writeThenShow(empty);
    std::vector<Undo> undo;
    undo.reserve(document_.entries.size());
    // As if removed from the last entry back: undone in reverse, each is put back
    // where it stood, appended in file order.
    for (size_t i = document_.entries.size(); i-- > 0;) {
        const Entry& entry = document_.entries[i];
        Undo step;
        step.key = entry.key;
        step.before = entry.value;
        step.beforeLine = entry.line;
        step.position = i;
        undo.push_back(std::move(step));
    }
    publish([&] { std::swap(document_, empty); });
    queue(std::move(undo), !onWindowThread());
    return true;
}

QStringList JsonFilePreferenceStore::allKeys() const
{
    QStringList out;
    for (const Entry& entry : document_.entries)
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
