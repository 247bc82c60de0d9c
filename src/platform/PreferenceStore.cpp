#include "platform/PreferenceStore.h"

#include "platform/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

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

bool PreferenceStore::setString(const QString& key, const QString& value) { return write(key, json::fromQString(value)); }
bool PreferenceStore::setBool(const QString& key, bool value) { return write(key, Json(value)); }
bool PreferenceStore::setInt(const QString& key, qint64 value) { return write(key, Json(value)); }

bool PreferenceStore::setDouble(const QString& key, double value)
{
    if (!std::isfinite(value))
        return false;
    return write(key, Json(value));
}

bool PreferenceStore::setStringList(const QString& key, const QStringList& value)
{
    Json list = Json::array();
    for (const auto& s : value)
        list.push_back(json::fromQString(s));
    return write(key, std::move(list));
}

bool PreferenceStore::remove(const QString& key) { return write(key, std::nullopt); }
bool PreferenceStore::clear() { return writeClear(); }
QStringList PreferenceStore::keys() const { return allKeys(); }

// --- MemoryPreferenceStore

std::optional<Json> MemoryPreferenceStore::raw(const QString& key) const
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
    if (value)
        values_[key] = std::move(*value);
    else
        values_.erase(key);
    return true;
}

bool MemoryPreferenceStore::writeClear()
{
    if (failWrites_)
        return false;
    values_.clear();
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
    std::optional<Json> parsed;
    if (file.size() > kMaxFileBytes)
        qWarning() << "Preferenze: file troppo grande" << file.size() << path_;
    else if (!file.open(QIODevice::ReadOnly))
        qWarning() << "Preferenze: lettura impossibile" << path_;
    else
        parsed = json::parse(file.readAll());
    if (parsed && parsed->is_object()) {
        document_ = std::move(*parsed);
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

std::optional<QString> JsonFilePreferenceStore::copyAside() const
{
    QFile original(path_);
    QCryptographicHash originalHash(QCryptographicHash::Sha256);
    if (!original.open(QIODevice::ReadOnly) || !originalHash.addData(&original))
        return std::nullopt;
    original.close();
    for (int n = 1;; ++n) {
        const QString candidate = path_ + QStringLiteral(".unreadable") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        QFile existing(candidate);
        if (!existing.exists())
            return QFile::copy(path_, candidate) ? std::optional<QString>(candidate) : std::nullopt;
        QCryptographicHash existingHash(QCryptographicHash::Sha256);
        if (existing.size() == original.size() && existing.open(QIODevice::ReadOnly) && existingHash.addData(&existing)
            && existingHash.result() == originalHash.result())
            return candidate;
    }
}

std::optional<Json> JsonFilePreferenceStore::raw(const QString& key) const
{
    auto it = document_.find(key.toStdString());
    if (it == document_.end())
        return std::nullopt;
    return *it;
}

bool JsonFilePreferenceStore::persist(const Json& document)
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (unreadable_) {
        // Never overwrite an unreadable file that has no copy yet.
        if (!QFile::exists(path_)) {
            unreadable_ = false;
        } else if (auto aside = copyAside()) {
            setAside_ = aside;
            unreadable_ = false;
        } else {
            return false;
        }
    }
    const QByteArray bytes = json::dump(document, 2).toUtf8();
    if (bytes.size() > kMaxFileBytes) {
        // A larger file would be set aside at the next start.
        qWarning() << "Preferenze: scrittura rifiutata, il file supererebbe" << kMaxFileBytes << "byte";
        return false;
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (writeHook_ && !writeHook_(bytes)) {
        file.write(bytes.left(bytes.size() / 2));
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool JsonFilePreferenceStore::write(const QString& key, std::optional<Json> value)
{
    Json next = document_;
    const std::string k = key.toStdString();
    if (value)
        next[k] = std::move(*value);
    else
        next.erase(k);
    if (!persist(next))
        return false;
    document_ = std::move(next);
    return true;
}

bool JsonFilePreferenceStore::writeClear()
{
    Json next = Json::object();
    if (!persist(next))
        return false;
    document_ = std::move(next);
    return true;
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

} // namespace

QString Preferences::defaultFilePath() { return AppPaths::configDir() + QStringLiteral("/preferences.json"); }

PreferenceStore& Preferences::store()
{
    if (!current())
        current() = std::make_unique<JsonFilePreferenceStore>(defaultFilePath());
    return *current();
}

void Preferences::setStore(std::unique_ptr<PreferenceStore> store) { current() = std::move(store); }
