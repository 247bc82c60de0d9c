/*
 * Describes which field of which record a proposal wants to change, and turns that description
 * into JSON, back again and into a fixed-length key. One table ties each proposal type to its text
 * name and to the JSON key that holds the record's id, and both directions read from it. Reading
 * is strict about the parts each target needs and lenient about the set number.
 */
#include "logic/collab/ProposalTarget.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

struct TypeInfo {
    ProposalType type;
    const char* wire;
    const char* idKey;
};

// These texts are written by toJson and expected by fromJson, and the type name also goes into
// key(). Changing one makes stored targets unreadable and gives the same target another key.
constexpr TypeInfo kTypes[] = {
    { ProposalType::setScore, "set_score", "match" },
    { ProposalType::matchField, "match_field", "match" },
    { ProposalType::playerField, "player_field", "player" },
    { ProposalType::eventField, "event_field", "event" },
};

const TypeInfo& infoOf(ProposalType type)
{
    for (const TypeInfo& info : kTypes) {
        if (info.type == type)
            return info;
    }
    // Reached only by a value outside the table, so a type added to the enum needs a row here or
    // it would be written as a set score.
    return kTypes[0];
}

} // namespace

namespace proposal_type {

QString wire(ProposalType type)
{
    return QString::fromLatin1(infoOf(type).wire);
}

QString idKey(ProposalType type)
{
    return QString::fromLatin1(infoOf(type).idKey);
}

std::optional<ProposalType> fromWire(const QString& text)
{
    for (const TypeInfo& info : kTypes) {
        if (text == QLatin1String(info.wire))
            return info.type;
    }
    return std::nullopt;
}

// ProposalApplier::check turns away a field that is not listed here. A field added to a list
// therefore also needs a reader and a writer in the applier. The references stay valid because the
// lists are static.
const QStringList& fields(ProposalType type)
{
    static const QStringList score { QStringLiteral("ourScore"), QStringLiteral("opponentScore") };
    static const QStringList match { QStringLiteral("opponentName"), QStringLiteral("date"),
        QStringLiteral("videoUrl") };
    static const QStringList player { QStringLiteral("firstName"), QStringLiteral("lastName"),
        QStringLiteral("number"), QStringLiteral("roles"), QStringLiteral("height") };
    static const QStringList event { QStringLiteral("date"), QStringLiteral("startTime"), QStringLiteral("endTime"),
        QStringLiteral("title"), QStringLiteral("opponent"), QStringLiteral("matchGymName"), QStringLiteral("gymName"),
        QStringLiteral("notes") };
    switch (type) {
    case ProposalType::setScore:
        return score;
    case ProposalType::matchField:
        return match;
    case ProposalType::playerField:
        return player;
    case ProposalType::eventField:
        return event;
    }
    return match;
}

} // namespace proposal_type

Json ProposalTarget::toJson() const
{
    Json out = Json::object();
    out["type"] = infoOf(type).wire;
    out["team"] = json::fromQString(team);
    // The key depends on the type: a player's id is stored under "player", the id for both match
    // types under "match".
    out[infoOf(type).idKey] = json::fromQString(entityId);
    if (set)
        out["set"] = *set;
    out["field"] = json::fromQString(field);
    return out;
}

std::optional<ProposalTarget> ProposalTarget::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto typeIt = value.find("type");
    if (typeIt == value.end() || !typeIt->is_string())
        return std::nullopt;
    const std::optional<ProposalType> type = proposal_type::fromWire(json::toQString(*typeIt));
    if (!type)
        return std::nullopt;
    const auto text = [&value](const char* key) -> std::optional<QString> {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string())
            return std::nullopt;
        return json::toQString(*it);
    };
    const std::optional<QString> team = text("team");
    const std::optional<QString> entity = text(infoOf(*type).idKey);
    const std::optional<QString> field = text("field");
    // Each of the three must be present as text, but an empty text is accepted here; check later
    // refuses an empty team.
    if (!team || !entity || !field)
        return std::nullopt;
    ProposalTarget target;
    target.type = *type;
    target.team = *team;
    target.entityId = *entity;
    target.field = *field;
    // A set number that is absent, not an integer or too large for int leaves set empty without
    // rejecting the target. For a score proposal, check then answers notApplicable.
    if (const auto setIt = value.find("set"); setIt != value.end() && json::isInteger(*setIt)) {
        const qint64 number = setIt->get<qint64>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            target.set = int(number);
    }
    return target;
}

QString ProposalTarget::key() const
{
    // A missing set keeps its place as an empty part: "match_field|t1|m1||date" beside
    // "set_score|t1|m1|2|ourScore". The hash turns this into 40 hex characters whatever the length
    // of the ids.
    const QString joined = QStringList { proposal_type::wire(type), team, entityId,
        set ? QString::number(*set) : QString(), field }
                               .join(u'|');
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1).toHex());
}

size_t qHash(const ProposalTarget& target, size_t seed)
{
    // Built on key(), so targets with the same parts hash alike, at the cost of one SHA-1 per
    // call.
    return qHash(target.key(), seed);
}
