#include "logic/persistence/UnreadableKeeper.h"

#include "platform/PreferenceStore.h"

#include <QDebug>

namespace {

QString asideKey(const QString& key, int n)
{
    return n == 1 ? key + QStringLiteral("_corrupt") : key + QStringLiteral("_corrupt_") + QString::number(n);
}

} // namespace

std::optional<QString> UnreadableKeeper::storedText(const PreferenceStore& prefs, const QString& key)
{
    const auto raw = prefs.raw(key);
    if (!raw)
        return std::nullopt;
    if (raw->is_string())
        return json::toQString(*raw);
    return json::dump(*raw);
}

namespace {

struct Collected {
    std::optional<Json> kept; // nothing when an unreadable text could not be copied aside
    bool unreadableText = false;
};

Collected collectEntries(PreferenceStore& prefs, const QString& key, const UnreadableKeeper::Readable& readable)
{
    Collected c { Json::array(), false };
    const auto text = UnreadableKeeper::storedText(prefs, key);
    if (!text)
        return c;
    const auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_array()) {
        c.unreadableText = true;
        if (!UnreadableKeeper::keepAside(prefs, key, *text))
            c.kept.reset();
        return c;
    }
    for (const Json& element : *parsed) {
        if (!readable(element))
            c.kept->push_back(element);
    }
    return c;
}

} // namespace

std::optional<Json> UnreadableKeeper::collect(PreferenceStore& prefs, const QString& key, const Readable& readable)
{
    return collectEntries(prefs, key, readable).kept;
}

WriteResult UnreadableKeeper::writeTolerant(
    PreferenceStore& prefs, const QString& key, const Json& records, const Readable& readable)
{
    const Collected c = collectEntries(prefs, key, readable);
    if (!c.kept) {
        qWarning().noquote() << "Archivio: copia del testo illeggibile non riuscita, scrittura annullata:" << key;
        return WriteResult::failed;
    }
    // Nothing readable to store over an unreadable text: leave it in place.
    if (c.unreadableText && (!records.is_array() || records.empty()))
        return WriteResult::saved;
    Json out = records.is_array() ? records : Json::array();
    for (const Json& entry : *c.kept)
        out.push_back(entry);
    return writeResultOf(prefs.setString(key, json::dump(out)));
}

bool UnreadableKeeper::keepAside(PreferenceStore& prefs, const QString& key, const QString& text)
{
    for (int n = 1;; ++n) {
        const QString candidate = asideKey(key, n);
        const auto existing = storedText(prefs, candidate);
        if (!existing)
            return prefs.setString(candidate, text);
        if (*existing == text)
            return true;
    }
}

QStringList UnreadableKeeper::asideKeys(const PreferenceStore& prefs, const QString& key)
{
    QStringList keys;
    for (int n = 1; prefs.contains(asideKey(key, n)); ++n)
        keys << asideKey(key, n);
    return keys;
}

bool UnreadableKeeper::removeAsideCopies(PreferenceStore& prefs, const QString& key)
{
    bool ok = true;
    for (const QString& k : asideKeys(prefs, key))
        ok = prefs.remove(k) && ok;
    return ok;
}
