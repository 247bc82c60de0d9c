#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One result of the address search: the full address line and the few parts of the
// address the event editor writes into its field.
struct AddressSuggestion {
    QString displayName;
    std::optional<QString> road;
    std::optional<QString> houseNumber;
    std::optional<QString> place; // the first of city, town, village and municipality

    // Reads "display_name" and the "address" object; members of another type than
    // text count as absent. Throws JsonFormatError when `obj` is not an object.
    static AddressSuggestion fromJson(const Json& obj);
    // The results of one answer, in its order, or nothing when the body is not a JSON
    // array of objects.
    static std::optional<QList<AddressSuggestion>> readAnswer(const QByteArray& body);

    // "Via Roma, 1 – Lecco": the road (with ", " and the house number), then the place
    // unless it is the road's own name; the full line when neither road nor place is
    // known.
    QString shortForm() const;

    bool operator==(const AddressSuggestion&) const = default;
};
