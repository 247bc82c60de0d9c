#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>

// What kind of value a change proposal points at.
enum class ProposalType { setScore, matchField, playerField, eventField };

namespace proposal_type {
// The name the type travels under ("set_score", ...).
QString wire(ProposalType type);
// The JSON key that carries the entity's id ("match", "player" or "event").
QString idKey(ProposalType type);
std::optional<ProposalType> fromWire(const QString& text);
// The field names a target of that type may carry, in the order the sheets list them.
const QStringList& fields(ProposalType type);
} // namespace proposal_type

// One value of the team owner's local data: a set's score, or one field of a match,
// a roster player or a calendar event. Followers and the owner share the owner's
// ids, so the same target means the same value on every device.
struct ProposalTarget {
    ProposalType type = ProposalType::matchField;
    QString team; // the owner's local team id
    QString entityId; // match uid, player id or event id
    std::optional<int> set; // set number, for set scores only
    QString field;

    // Keys in the order type, team, the id key, set (only when present), field.
    Json toJson() const;
    // Nothing unless the value is an object with a known type and text team, id and
    // field; a set that is not a JSON integer is left out.
    static std::optional<ProposalTarget> fromJson(const Json& value);

    // The lower-case hex SHA-1 of "type|team|id|set|field" (an empty set part when
    // there is no set): the server computes the same key for the same value.
    QString key() const;

    bool operator==(const ProposalTarget& other) const { return key() == other.key(); }
};

size_t qHash(const ProposalTarget& target, size_t seed = 0);
