/*
 * Converts the match enumerations to their stored form and back. Skills and evaluations travel as
 * a position, checked against the kAll arrays on the way in; serve types and generic kinds travel
 * as a name, found by trying the value-to-name function on each array entry, so a spelling is
 * written once. Input that matches nothing gives an empty optional and leaves the decision to the
 * caller.
 */
#include "core/MatchEnums.h"

int skillIndex(Skill skill) { return int(skill); }

std::optional<Skill> skillFromIndex(qint64 index)
{
    // The range test runs on the 64-bit value, before the cast to size_t could wrap a negative or
    // huge number into a valid position. With four skills, 3 gives block and 4 gives nothing.
    if (index < 0 || index >= qint64(kAllSkills.size()))
        return std::nullopt;
    // Agrees with skillIndex only while kAllSkills lists the values in declaration order.
    return kAllSkills[size_t(index)];
}

int evaluationIndex(Evaluation evaluation) { return int(evaluation); }

std::optional<Evaluation> evaluationFromIndex(qint64 index)
{
    if (index < 0 || index >= qint64(kAllEvaluations.size()))
        return std::nullopt;
    return kAllEvaluations[size_t(index)];
}

QString evaluationSymbol(Evaluation evaluation)
{
    switch (evaluation) {
    case Evaluation::perfect: return QStringLiteral("#");
    case Evaluation::plus: return QStringLiteral("+");
    case Evaluation::neutral: return QStringLiteral("!");
    case Evaluation::slash: return QStringLiteral("/");
    case Evaluation::minus: return QStringLiteral("-");
    case Evaluation::error: return QStringLiteral("=");
    }
    // Reached only by a value cast from outside the enumeration. Without a default case, compilers
    // that check switches can name a forgotten enumerator.
    return {};
}

const char* serveTypeName(ServeType type)
{
    switch (type) {
    case ServeType::floatJump: return "floatJump";
    case ServeType::jumpSpin: return "jumpSpin";
    case ServeType::floatGround: return "floatGround";
    case ServeType::underhand: return "underhand";
    }
    return "";
}

std::optional<ServeType> serveTypeFromName(std::string_view name)
{
    // The string_view comparison looks at the characters, not at the pointer.
    for (ServeType type : kAllServeTypes)
        if (name == serveTypeName(type))
            return type;
    return std::nullopt;
}

const char* genericKindName(GenericKind kind)
{
    switch (kind) {
    case GenericKind::ourPoint: return "ourPoint";
    case GenericKind::ourError: return "ourError";
    case GenericKind::oppPoint: return "oppPoint";
    case GenericKind::oppError: return "oppError";
    }
    return "";
}

std::optional<GenericKind> genericKindFromName(std::string_view name)
{
    for (GenericKind kind : kAllGenericKinds)
        if (name == genericKindName(kind))
            return kind;
    return std::nullopt;
}

bool genericKindScoresForUs(GenericKind kind) { return kind == GenericKind::ourPoint || kind == GenericKind::oppError; }

std::vector<Evaluation> evaluationsOfferedFor(Skill skill)
{
    using E = Evaluation;
    switch (skill) {
    case Skill::serve:
    case Skill::attack: return {E::perfect, E::plus, E::slash, E::minus, E::error};
    case Skill::reception: return {E::perfect, E::plus, E::neutral, E::minus, E::slash, E::error};
    case Skill::block: return {E::perfect};
    }
    return {};
}
