#include "platform/PreferenceStore.h"

#include "platform/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Preferenze: lettura impossibile" << path_;
        unreadable_ = true;
        return;
    }
    auto parsed = json::parse(file.readAll());
    if (!parsed || !parsed->is_object()) {
        qWarning() << "Preferenze: file illeggibile, conservato a parte" << path_;
        unreadable_ = true;
        return;
    }
    document_ = std::move(*parsed);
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
        // Keep the unreadable file for inspection instead of overwriting it.
        const QString aside = path_ + QStringLiteral(".unreadable");
        if (!QFile::exists(aside) && !QFile::copy(path_, aside))
            return false;
        unreadable_ = false;
    }
    const QByteArray bytes = json::dump(document, 2).toUtf8();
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
