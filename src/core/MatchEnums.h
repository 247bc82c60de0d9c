#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

// The enumerations of a match document and their stored forms.
//
// Skill and Evaluation are stored as their position in the declaration (a JSON
// integer), ServeType and GenericKind by name (a JSON string). The declaration
// order is therefore part of the file format: never reorder or insert values.

enum class Skill { serve, reception, attack, block };

// Ratings, shown with the symbols "#", "+", "!", "/", "-", "=" in this order.
enum class Evaluation { perfect, plus, neutral, slash, minus, error };

enum class ServeType { floatJump, jumpSpin, floatGround, underhand };

// Point events relative to the user's own team, never to home and away.
enum class GenericKind { ourPoint, ourError, oppPoint, oppError };

inline constexpr std::array<Skill, 4> kAllSkills{Skill::serve, Skill::reception, Skill::attack, Skill::block};
inline constexpr std::array<Evaluation, 6> kAllEvaluations{Evaluation::perfect, Evaluation::plus,
                                                            Evaluation::neutral, Evaluation::slash,
                                                            Evaluation::minus,   Evaluation::error};
inline constexpr std::array<ServeType, 4> kAllServeTypes{ServeType::floatJump, ServeType::jumpSpin,
                                                          ServeType::floatGround, ServeType::underhand};
inline constexpr std::array<GenericKind, 4> kAllGenericKinds{GenericKind::ourPoint, GenericKind::ourError,
                                                              GenericKind::oppPoint, GenericKind::oppError};

// Stored index <-> value. An index outside the enumeration gives nothing.
int skillIndex(Skill skill);
std::optional<Skill> skillFromIndex(qint64 index);
int evaluationIndex(Evaluation evaluation);
std::optional<Evaluation> evaluationFromIndex(qint64 index);

// The rating's symbol: "#", "+", "!", "/", "-" or "=".
QString evaluationSymbol(Evaluation evaluation);

// Stored name <-> value. Names compare exactly (letter case matters); any other
// text gives nothing.
const char* serveTypeName(ServeType type);
std::optional<ServeType> serveTypeFromName(std::string_view name);
const char* genericKindName(GenericKind kind);
std::optional<GenericKind> genericKindFromName(std::string_view name);

// ourPoint and oppError are points for the user's team; ourError and oppPoint for
// the opponent.
bool genericKindScoresForUs(GenericKind kind);

// The ratings the scouting screen offers for a skill, in button order: reception is
// the only skill with the neutral rating and puts minus before slash; block offers
// perfect only.
std::vector<Evaluation> evaluationsOfferedFor(Skill skill);
