/*
 * Settles a team's side by trying the stored flag, then each name in turn.
 */
#include "models/MatchSide.h"

std::optional<bool> resolveMatchSide(const std::optional<bool>& storedSide, const QString& teamName,
                                     const QString& ourTeamName, const QString& opponentName)
{
    if (storedSide)
        return storedSide;
    const QString name = teamName.trimmed().toLower();
    if (name.isEmpty())
        return std::nullopt;
    // Tested before opponentName, so when both sides carry the same name the answer is true.
    if (name == ourTeamName.trimmed().toLower())
        return true;
    if (name == opponentName.trimmed().toLower())
        return false;
    return std::nullopt;
}
