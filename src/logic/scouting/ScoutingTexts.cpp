/*
 * Composes the scouting screen's strings from catalog entries and match data, keeping no state.
 * Skill names go through one capitals helper that follows the catalog's locale, and the action
 * line and the undo message share it, so both write a skill the same way. Where match data is
 * missing, such as the side or a player, a substitute text or number is chosen.
 */
#include "logic/scouting/ScoutingTexts.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"

#include <QLocale>
#include <algorithm>

QString ScoutingTexts::capitals(const AppLocalizations& texts, const QString& text)
{
    return LocaleCase::upper(texts.localeName(), text);
}

QString ScoutingTexts::skillCaps(const AppLocalizations& texts, Skill skill)
{
    return capitals(texts, DomainLabels::skill(texts, skill));
}

QString ScoutingTexts::ratingLabel(const AppLocalizations& texts, Evaluation evaluation)
{
    switch (evaluation) {
    case Evaluation::perfect: return texts.scoutEvalPerfect();
    case Evaluation::plus: return texts.scoutEvalPlus();
    case Evaluation::neutral: return texts.scoutEvalNeutral();
    case Evaluation::slash: return texts.scoutEvalAdequate();
    case Evaluation::minus: return texts.scoutEvalMinus();
    case Evaluation::error: return texts.scoutEvalError();
    }
    // Reached only by a value outside the six cases; the switch has no default, so a compiler can
    // warn when a new rating lacks its label.
    return {};
}

QString ScoutingTexts::ratingWord(const AppLocalizations& texts, Evaluation evaluation)
{
    const QString label = ratingLabel(texts, evaluation);
    const qsizetype space = label.indexOf(QLatin1Char(' '));
    // Cuts at the first space: a label "A B" gives "A", and a label without a space is returned
    // whole.
    return space < 0 ? label : label.left(space);
}

QString ScoutingTexts::actionLine(const AppLocalizations& texts, int shirtNumber, Skill skill, Evaluation evaluation)
{
    return QString::number(shirtNumber) + QStringLiteral(" - ") + skillCaps(texts, skill) + QLatin1Char(' ')
           + evaluationSymbol(evaluation);
}

QString ScoutingTexts::sideLabel(const AppLocalizations& texts, const Match& match, bool forUs)
{
    if (!match.myTeamIsHome)
        return forUs ? texts.scoutUsCaps() : texts.scoutThemCaps();
    // Two flags agreeing means home: with our team away (false), forUs true gives AWAY and forUs
    // false gives HOME.
    const bool isHome = forUs == *match.myTeamIsHome;
    return isHome ? texts.scoutHomeCaps() : texts.scoutAwayCaps();
}

std::optional<QString> ScoutingTexts::undoneMessage(const AppLocalizations& texts, const Match& match,
                                                    const UndoneEvent& undone, int setNumber)
{
    if (const auto* action = std::get_if<ActionPtr>(&undone)) {
        // The player may no longer be found in the match; the message then shows number 0 instead
        // of failing. The set comes from the action itself, while a point event below uses the
        // caller's setNumber.
        const Player* player = match.playerById((*action)->playerId);
        return texts.scoutDeletedAction((*action)->setId, player ? player->number : 0,
                                        skillCaps(texts, (*action)->skill),
                                        evaluationSymbol((*action)->evaluation));
    }
    if (const auto* event = std::get_if<GenericEvent>(&undone))
        return texts.scoutDeletedPoint(setNumber, sideLabel(texts, match, genericKindScoresForUs(event->kind)));
    return std::nullopt;
}

QString ScoutingTexts::typedNobody(const AppLocalizations& texts, const Match& match, const QString& digits)
{
    // Compares text, not values, so typed "07" does not match player 7 and is reported as not in
    // the roster.
    const bool inMatch = std::any_of(match.players.begin(), match.players.end(),
                                     [&digits](const Player& p) { return QString::number(p.number) == digits; });
    return inMatch ? texts.scoutTypedNotOnCourt(digits) : texts.scoutTypedNotInRoster(digits);
}

QString ScoutingTexts::screenTitle(const AppLocalizations& texts, const Match& match)
{
    return match.liveScouting ? texts.scoutModeLive() : texts.scoutModeManual();
}

QString ScoutingTexts::matchTitle(const AppLocalizations& texts, const Match& match)
{
    return texts.mainMatchTitle(match.ourTeamName, match.opponentName);
}
