/*
 * Turns the body of an address search answer into suggestions and composes the short text of one.
 * readAnswer parses the body under a size and depth cap and hands each element to fromJson, which
 * picks its texts through textOf. A JsonFormatError raised on the way becomes an empty optional,
 * so one bad element discards the whole answer.
 */
#include "logic/calendar/AddressSuggestion.h"

namespace {

// Far above five results of the search; a bigger answer is not one.
constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;

std::optional<QString> textOf(const Json& obj, const char* key)
{
    const auto found = obj.find(key);
    if (found == obj.end() || !found->is_string())
        return std::nullopt;
    // Blank text counts as absent, which lets a caller fall back to its next key.
    const QString text = QString::fromStdString(found->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

AddressSuggestion AddressSuggestion::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("address result is not an object");
    AddressSuggestion s;
    s.displayName = textOf(obj, "display_name").value_or(QString());
    const auto address = obj.find("address");
    if (address != obj.end() && address->is_object()) {
        s.road = textOf(*address, "road");
        s.houseNumber = textOf(*address, "house_number");
        for (const char* key : { "city", "town", "village", "municipality" }) {
            // The assignment is also the test: with a blank "city" and "town" set to "Lecco", the
            // place becomes Lecco.
            if ((s.place = textOf(*address, key)))
                break;
        }
    }
    return s;
}

std::optional<QList<AddressSuggestion>> AddressSuggestion::readAnswer(const QByteArray& body)
{
    try {
        const Json doc = json::parseLimited(body, JsonLimits { kMaxAnswerBytes, 16 });
        if (!doc.is_array())
            return std::nullopt;
        QList<AddressSuggestion> list;
        for (const Json& item : doc)
            list.append(fromJson(item));
        return list;
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

QString AddressSuggestion::shortForm() const
{
    QStringList parts;
    // A house number is written only behind a road; without one it is dropped.
    if (road)
        parts << (houseNumber ? *road + QStringLiteral(", ") + *houseNumber : *road);
    if (place && place != road)
        parts << *place;
    return parts.isEmpty() ? displayName : parts.join(QStringLiteral(" \u2013 "));
}
