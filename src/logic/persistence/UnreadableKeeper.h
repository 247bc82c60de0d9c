#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PreferenceStore;

template <class T> struct TolerantList {
    QList<T> records;
    bool partial = false; // some stored entries, or the whole text, could not be read
    bool unreadableText = false; // the text is not a JSON list at all
};

// Tolerant reading and writing of a preference key that holds a JSON list of records.
// Entries that cannot be read are set aside on reading and written back after the
// readable ones on every write, and a wholly unreadable text is copied aside before
// anything replaces it, so no stored data is ever lost to a bad entry.
class UnreadableKeeper {
public:
    using Readable = std::function<bool(const Json&)>;

    // The stored value as text; a value stored as another JSON type is its JSON text.
    static std::optional<QString> storedText(const PreferenceStore& prefs, const QString& key);

    // The elements of a stored JSON list, each as its own text in stored order;
    // nothing when the text is not valid JSON or not a list. Elements are not
    // decoded, so one nested too deeply to decode is still kept whole.
    static std::optional<QList<QByteArray>> listElements(const QString& text);
    // The same, each element handed to `take` as a view into `utf8` (nothing copied);
    // false when the text is not valid JSON or not a list.
    static bool forEachElement(std::string_view utf8, const std::function<void(std::string_view)>& take);
    // The same for a text already checked to be valid JSON, without checking it again.
    static bool forEachElementOfValid(std::string_view utf8, const std::function<void(std::string_view)>& take);
    // A value is stored under `key` and it is no JSON list at all (a damaged text,
    // or a value of another type such as a number): every record of it is hidden.
    static bool holdsUnreadableList(const PreferenceStore& prefs, const QString& key);

    template <class T, class FromJson>
    static TolerantList<T> readTolerant(const std::optional<QString>& text, FromJson&& fromJson)
    {
        if (!text)
            return {};
        const QByteArray utf8 = text->toUtf8();
        return readElements<T>(std::string_view(utf8.constData(), size_t(utf8.size())), fromJson);
    }
    // The same, read from the store's own bytes: a great list is neither copied into
    // UTF-16 nor held a second time as element texts while it is decoded.
    template <class T, class FromJson>
    static TolerantList<T> readStored(const PreferenceStore& prefs, const QString& key, FromJson&& fromJson)
    {
        const std::optional<std::string> text = storedUtf8(prefs, key);
        return text ? readElements<T>(*text, fromJson) : TolerantList<T>{};
    }
    // The stored value as UTF-8 text, moved out of the store's copy; a value stored as
    // another JSON type is its JSON text.
    static std::optional<std::string> storedUtf8(const PreferenceStore& prefs, const QString& key);

    // A predicate that tells whether `fromJson` reads an element.
    template <class FromJson> static Readable readableBy(FromJson fromJson)
    {
        return [fromJson](const Json& element) {
            if (!element.is_object())
                return false;
            try {
                fromJson(element);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
    }

    // The texts of the stored entries that `readable` rejects (or that cannot be
    // decoded at all), exactly as stored, in stored order. A wholly unreadable text is
    // first copied aside (see keepAside) and gives no entries; nothing when that copy
    // could not be stored.
    static std::optional<QList<QByteArray>> collect(PreferenceStore& prefs, const QString& key,
                                                    const Readable& readable);

    // Writes `records` (a JSON array) followed by the kept unreadable entries. An
    // unreadable text is never replaced by an empty list: it stays where it is (and
    // aside). Fails without writing when the copy aside cannot be stored.
    static WriteResult writeTolerant(
        PreferenceStore& prefs, const QString& key, const Json& records, const Readable& readable);
    // The same with the records already written out (their texts joined by commas).
    static WriteResult writeTolerant(PreferenceStore& prefs, const QString& key, std::string records,
                                     const Readable& readable);
    // The same with the records already written out: `records` holds their texts
    // joined by commas, without brackets; `kept` the unreadable entries collected
    // before, and `unreadableText` the stored text when it is no list at all (it is
    // copied aside first).
    // A record as the list's writer writes it.
    static std::string recordText(const Json& record);
    static WriteResult writeTexts(PreferenceStore& prefs, const QString& key, std::string records,
                                  const QList<QByteArray>& kept, const std::optional<QString>& unreadableText);

    // Copies an unreadable text aside: under key + "_corrupt", or, when that is taken
    // by a different text, the next free key + "_corrupt_2", "_corrupt_3" ... An earlier
    // copy is never overwritten; a text already kept is not copied twice.
    static bool keepAside(PreferenceStore& prefs, const QString& key, const QString& text);
    // The key keepAside would write the copy under, for a caller that writes it in one
    // write with its own changes; nothing when the text is already kept.
    static std::optional<QString> asideKeyFor(const PreferenceStore& prefs, const QString& key, const QString& text);
    static QStringList asideKeys(const PreferenceStore& prefs, const QString& key);
    static bool removeAsideCopies(PreferenceStore& prefs, const QString& key);

private:
    template <class T, class FromJson> static TolerantList<T> readElements(std::string_view utf8, FromJson& fromJson)
    {
        TolerantList<T> out;
        // The elements are counted first, so that the records never move as the list grows.
        std::vector<std::string_view> elements;
        if (!forEachElement(utf8, [&elements](std::string_view element) { elements.push_back(element); })) {
            out.partial = true;
            out.unreadableText = true;
            return out;
        }
        out.records.reserve(qsizetype(elements.size()));
        for (const std::string_view elementText : elements) {
            const auto element = json::parse(QByteArray::fromRawData(elementText.data(), qsizetype(elementText.size())));
            if (!element || !element->is_object()) {
                out.partial = true;
                continue;
            }
            try {
                out.records.append(fromJson(*element));
            } catch (const std::exception&) {
                out.partial = true;
            }
        }
        return out;
    }
};
