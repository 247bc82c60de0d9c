/*
 * Builds the finished notices, one factory for each situation, as plain values with no state
 * behind them. The confirmation takes its text and background from the helpers that serve the
 * action and its rating; the others use the fixed colours declared with the type.
 */
#include "logic/scouting/ScoutingNotice.h"

#include "l10n/AppLocalizations.h"
#include "logic/court/RatingColors.h"
#include "logic/scouting/ScoutingTexts.h"

ScoutingNotice ScoutingNotice::confirmation(const AppLocalizations& texts, int shirtNumber, Skill skill,
                                            Evaluation evaluation)
{
    // The braces fill the members in declaration order, so reordering the struct's fields changes
    // what these values mean.
    return {Kind::confirmation, ScoutingTexts::actionLine(texts, shirtNumber, skill, evaluation),
            RatingColors::of(evaluation), Qt::white, true, kConfirmationDuration, true};
}

ScoutingNotice ScoutingNotice::pointAdded(const QString& text)
{
    return {Kind::pointAdded, text, blueGrey(), Qt::white, true, kConfirmationDuration, true};
}

ScoutingNotice ScoutingNotice::undone(const QString& text)
{
    return {Kind::undone, text, blueGrey(), undoneOrange(), true, kUndoneDuration, false};
}

ScoutingNotice ScoutingNotice::saveFailed(const AppLocalizations& texts)
{
    return {Kind::saveFailed, texts.scoutSaveFailed(), warningRed(), Qt::white, true, kSaveFailedDuration, false};
}
