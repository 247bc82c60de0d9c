#pragma once

#include "core/MatchEnums.h"
#include "models/Match.h"

#include <QString>
#include <optional>

class AppLocalizations;

// The scouting screen's texts that combine catalog entries with match data.
// Capitals follow the catalog's language (a Turkish "i" becomes "İ").
class ScoutingTexts {
public:
    static QString capitals(const AppLocalizations& texts, const QString& text);
    static QString skillCaps(const AppLocalizations& texts, Skill skill);

    // The word under a rating's symbol: the first word of the rating's label.
    static QString ratingWord(const AppLocalizations& texts, Evaluation evaluation);
    static QString ratingLabel(const AppLocalizations& texts, Evaluation evaluation);

    // "7 - ATTACK #": shirt number, skill in capitals, rating symbol.
    static QString actionLine(const AppLocalizations& texts, int shirtNumber, Skill skill, Evaluation evaluation);

    // The caption of a side: US/THEM without a known side, otherwise HOME/AWAY for
    // the side the user's team played on.
    static QString sideLabel(const AppLocalizations& texts, const Match& match, bool forUs);

    // What the undo notice says about the event an undo removed; nothing when the
    // undo removed nothing.
    static std::optional<QString> undoneMessage(const AppLocalizations& texts, const Match& match,
                                                const UndoneEvent& undone, int setNumber);

    // Why typed digits selected nobody: the match has a player with that number who
    // is not on court now (bench, or replaced by the libero), or it has none.
    static QString typedNobody(const AppLocalizations& texts, const Match& match, const QString& digits);

    // Live scouting or plain scouting, and "Home vs Away" as the set-up named them.
    static QString screenTitle(const AppLocalizations& texts, const Match& match);
    static QString matchTitle(const AppLocalizations& texts, const Match& match);
};
