/*
 * Carries damaged entries and damaged texts through rewrites of a JSON list held in the preference
 * store. A bracket-counting scan cuts the stored text into element texts, so an entry can be put
 * back byte for byte without being decoded. A rewrite collects the entries the caller's predicate
 * rejects, or copies a text that is no list to an aside key, and then stores the new records with
 * the rejected entries behind them. A failed copy ends the rewrite before the stored value is
 * touched.
 */
#include "logic/persistence/UnreadableKeeper.h"

#include "platform/PreferenceStore.h"

#include <QDebug>

namespace {

// For the key "x", n = 1 gives "x_corrupt" and n = 2 gives "x_corrupt_2". Numbering starts at 1
// and is searched upwards without gaps.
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
    // writeKept stores a list as a JSON string holding the list's text, so the content is returned
    // as it is; dumping it would add quotes and escapes.
    if (raw->is_string())
        return json::toQString(*raw);
    return json::dump(*raw);
}

std::optional<std::string> UnreadableKeeper::storedUtf8(const PreferenceStore& prefs, const QString& key)
{
    std::optional<Json> raw = prefs.raw(key);
    if (!raw)
        return std::nullopt;
    // `raw` is a local copy, so its string can be moved out instead of being duplicated.
    return raw->is_string() ? std::move(raw->get_ref<std::string&>()) : recordText(*raw);
}

bool UnreadableKeeper::holdsUnreadableList(const PreferenceStore& prefs, const QString& key)
{
    const auto text = storedText(prefs, key);
    // A missing key gives false. The optional is tested, not the list inside it, so a stored "[]"
    // counts as readable.
    return text && !listElements(*text);
}

std::optional<QList<QByteArray>> UnreadableKeeper::listElements(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> elements;
    // The views point into `utf8`, which ends with this function, so each element gets its own
    // copy.
    if (!forEachElement(std::string_view(utf8.constData(), size_t(utf8.size())),
                        [&elements](std::string_view element) { elements.append(QByteArray(element.data(), qsizetype(element.size()))); }))
        return std::nullopt;
    return elements;
}

bool UnreadableKeeper::forEachElement(std::string_view utf8, const std::function<void(std::string_view)>& take)
{
    // Validation builds no tree, whatever the depth.
    return Json::accept(utf8.begin(), utf8.end()) && forEachElementOfValid(utf8, take);
}

// One pass that tracks the nesting depth and whether it is inside a string. In [1, {"a":[2,3]}]
// the comma after 1 is met at depth 1 and hands over 1; the comma between 2 and 3 is at depth 3
// and is passed over; the last bracket brings the depth to 0 and hands over {"a":[2,3]}.
bool UnreadableKeeper::forEachElementOfValid(std::string_view utf8, const std::function<void(std::string_view)>& take)
{
    const auto blank = [](char c) { return QChar::isSpace(uchar(c)); };
    size_t pos = 0;
    while (pos < utf8.size() && blank(utf8[pos]))
        ++pos;
    if (pos == utf8.size() || utf8[pos] != '[')
        return false;
    const auto trimmed = [&utf8, &blank](size_t from, size_t to) {
        while (from < to && blank(utf8[from]))
            ++from;
        while (to > from && blank(utf8[to - 1]))
            --to;
        return utf8.substr(from, to - from);
    };
    // The text is valid JSON, so a cut at each comma and at the closing bracket of
    // the outer level gives exactly the elements.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // The first element begins after the bracket, while the loop starts on the bracket itself,
    // which raises the depth to 1.
    size_t start = pos + 1;
    for (size_t i = pos; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // Brackets and commas inside a string are plain text. `escaped` covers one character after
        // a backslash, so an escaped quote does not end the string.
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
                const std::string_view last = trimmed(start, i);
                // "[]" and "[ ]" leave nothing here: no element is handed over, yet the text still
                // counts as a list.
                if (!last.empty())
                    take(last);
                break;
            }
        } else if (c == ',' && depth == 1) {
            take(trimmed(start, i));
            start = i + 1;
        }
    }
    return true;
}

namespace {

struct Collected {
    std::optional<QList<QByteArray>> kept; // nothing when an unreadable text could not be copied aside
    bool unreadableText = false;
};

Collected collectEntries(PreferenceStore& prefs, const QString& key, const UnreadableKeeper::Readable& readable)
{
    // An empty `kept` means there was nothing to keep, as for a missing key; it loses its value
    // only when the copy aside fails.
    Collected c{QList<QByteArray>{}, false};
    // Read as the stored bytes themselves: a great list is not copied into other forms.
    const std::optional<std::string> text = UnreadableKeeper::storedUtf8(prefs, key);
    if (!text)
        return c;
    const bool list = UnreadableKeeper::forEachElement(*text, [&](std::string_view elementText) {
        const QByteArray bytes = QByteArray::fromRawData(elementText.data(), qsizetype(elementText.size()));
        const auto element = json::parse(bytes);
        // `bytes` merely points into `text`, which is gone on return, so a rejected entry is
        // copied.
        if (!element || !readable(*element))
            c.kept->append(QByteArray(elementText.data(), qsizetype(elementText.size())));
    });
    if (!list) {
        // forEachElement fails before handing over an element, so `kept` is still empty here.
        c.unreadableText = true;
        if (!UnreadableKeeper::keepAside(prefs, key, QString::fromStdString(*text)))
            c.kept.reset();
    }
    return c;
}

// Writes the records' texts (joined by commas) and then the kept entries as one list.
WriteResult writeKept(PreferenceStore& prefs, const QString& key, std::string list, const QList<QByteArray>& kept,
                      bool unreadableText)
{
    // Nothing readable to store over an unreadable text: leave it in place.
    if (unreadableText && list.empty())
        return WriteResult::saved;
    // Two bytes for the brackets, and one comma for each kept entry: 7 bytes of records and one
    // kept entry of 3 bytes need 7 + 2 + 3 + 1 = 13. Reserving them avoids reallocating a large
    // list.
    size_t size = list.size() + 2;
    for (const QByteArray& entry : kept)
        size += size_t(entry.size()) + 1;
    list.reserve(size);
    for (const QByteArray& entry : kept) {
        if (!list.empty())
            list += ',';
        list.append(entry.constData(), size_t(entry.size()));
    }
    list.insert(list.begin(), '[');
    list += ']';
    return writeResultOf(prefs.setRaw(key, Json(std::move(list))));
}

} // namespace

std::optional<QList<QByteArray>> UnreadableKeeper::collect(PreferenceStore& prefs, const QString& key,
                                                           const Readable& readable)
{
    // An empty result covers both a fully readable list and an unreadable text that is now kept
    // aside; the flag telling them apart is dropped.
    return collectEntries(prefs, key, readable).kept;
}

WriteResult UnreadableKeeper::writeTolerant(
    PreferenceStore& prefs, const QString& key, const Json& records, const Readable& readable)
{
    std::string texts;
    if (records.is_array()) {
        for (const Json& record : records) {
            if (!texts.empty())
                texts += ',';
            texts += recordText(record);
        }
    }
    return writeTolerant(prefs, key, std::move(texts), readable);
}

WriteResult UnreadableKeeper::writeTolerant(PreferenceStore& prefs, const QString& key, std::string records,
                                            const Readable& readable)
{
    // The stored value is read again right before the write, so the entries kept are those in the
    // store now.
    const Collected c = collectEntries(prefs, key, readable);
    if (!c.kept) {
        qWarning().noquote() << "Archivio: copia del testo illeggibile non riuscita, scrittura annullata:" << key;
        return WriteResult::failed;
    }
    // The kept entries go back as the very text they were stored as: one that cannot
    // be decoded could not be written from a decoded value.
    return writeKept(prefs, key, std::move(records), *c.kept, c.unreadableText);
}

WriteResult UnreadableKeeper::writeTexts(PreferenceStore& prefs, const QString& key, std::string records,
                                         const QList<QByteArray>& kept, const std::optional<QString>& unreadableText)
{
    // The stored entries are not looked at again here: `kept` must still match the store, since
    // the write replaces the whole value.
    if (unreadableText && !keepAside(prefs, key, *unreadableText)) {
        qWarning().noquote() << "Archivio: copia del testo illeggibile non riuscita, scrittura annullata:" << key;
        return WriteResult::failed;
    }
    return writeKept(prefs, key, std::move(records), kept, unreadableText.has_value());
}

std::string UnreadableKeeper::recordText(const Json& record)
{
    // Compact output; invalid UTF-8 becomes the replacement character, where the default handler
    // would throw.
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool UnreadableKeeper::keepAside(PreferenceStore& prefs, const QString& key, const QString& text)
{
    const auto aside = asideKeyFor(prefs, key, text);
    // No key means the same text is already kept, which counts as success without a write.
    return !aside || prefs.setString(*aside, text);
}

std::optional<QString> UnreadableKeeper::asideKeyFor(const PreferenceStore& prefs, const QString& key, const QString& text)
{
    // With A under "x_corrupt", a text B gets "x_corrupt_2"; asking again for B finds it there and
    // gives nothing.
    for (int n = 1;; ++n) {
        const QString candidate = asideKey(key, n);
        const auto existing = storedText(prefs, candidate);
        if (!existing)
            return candidate;
        if (*existing == text)
            return std::nullopt;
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
    // The keys are gathered before the first removal, and a failed removal does not stop the
    // others; it only turns the result to false.
    bool ok = true;
    for (const QString& k : asideKeys(prefs, key))
        ok = prefs.remove(k) && ok;
    return ok;
}
