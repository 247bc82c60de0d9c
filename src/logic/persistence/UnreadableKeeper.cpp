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

bool UnreadableKeeper::holdsUnreadableList(const PreferenceStore& prefs, const QString& key)
{
    const auto text = storedText(prefs, key);
    return text && !listElements(*text);
}

std::optional<QList<QByteArray>> UnreadableKeeper::listElements(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Validation builds no tree, whatever the depth.
    if (!Json::accept(utf8.constBegin(), utf8.constEnd()))
        return std::nullopt;
    qsizetype pos = 0;
    while (pos < utf8.size() && QChar::isSpace(uchar(utf8.at(pos))))
        ++pos;
    if (pos == utf8.size() || utf8.at(pos) != '[')
        return std::nullopt;
    // The text is valid JSON, so a cut at each comma and at the closing bracket of
    // the outer level gives exactly the elements.
    QList<QByteArray> elements;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype start = pos + 1;
    for (qsizetype i = pos; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) {
                const QByteArray last = utf8.mid(start, i - start).trimmed();
                if (!last.isEmpty())
                    elements.append(last);
                break;
            }
        } else if (c == ',' && depth == 1) {
            elements.append(utf8.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    return elements;
}

namespace {

struct Collected {
    std::optional<QList<QByteArray>> kept; // nothing when an unreadable text could not be copied aside
    bool unreadableText = false;
};

Collected collectEntries(PreferenceStore& prefs, const QString& key, const UnreadableKeeper::Readable& readable)
{
    Collected c{QList<QByteArray>{}, false};
    const auto text = UnreadableKeeper::storedText(prefs, key);
    if (!text)
        return c;
    const auto elements = UnreadableKeeper::listElements(*text);
    if (!elements) {
        c.unreadableText = true;
        if (!UnreadableKeeper::keepAside(prefs, key, *text))
            c.kept.reset();
        return c;
    }
    for (const QByteArray& elementText : *elements) {
        const auto element = json::parse(elementText);
        if (!element || !readable(*element))
            c.kept->append(elementText);
    }
    return c;
}

} // namespace

std::optional<QList<QByteArray>> UnreadableKeeper::collect(PreferenceStore& prefs, const QString& key,
                                                           const Readable& readable)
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
    // The kept entries go back as the very text they were stored as: one that cannot
    // be decoded could not be written from a decoded value.
    QByteArray out = "[";
    if (records.is_array()) {
        for (const Json& record : records) {
            if (out.size() > 1)
                out += ',';
            out += json::dump(record).toUtf8();
        }
    }
    for (const QByteArray& entry : *c.kept) {
        if (out.size() > 1)
            out += ',';
        out += entry;
    }
    out += ']';
    return writeResultOf(prefs.setString(key, QString::fromUtf8(out)));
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
