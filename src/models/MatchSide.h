#pragma once

#include <QString>
#include <optional>

// Which side the team named `teamName` played: the stored flag when there is one;
// otherwise true when the trimmed, lower-cased name equals ourTeamName, false when
// it equals opponentName, nothing for an empty name or no match. Matches and the
// summaries lists show share this rule.
std::optional<bool> resolveMatchSide(const std::optional<bool>& storedSide, const QString& teamName,
                                     const QString& ourTeamName, const QString& opponentName);
