/*
 * Supplies the words and colours for the action list from a match, its actions and its point
 * events. Players are looked up in the match by id, and each lookup has a substitute text for an
 * id that is not found. For point events one question, whether the kind scores for the user's
 * team, decides both the colour and the side named, so the two agree within a row. Nothing is
 * stored between calls.
 */
#include "logic/actions/ActionListLabels.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "models/Match.h"

#include <algorithm>

QString ActionListLabels::ratingName(const AppLocalizations& t, Evaluation rating)
{
    switch (rating) {
    case Evaluation::perfect:
        return t.scoutEvalPerfect();
    case Evaluation::plus:
        return t.scoutEvalPlus();
    case Evaluation::neutral:
        return t.scoutEvalNeutral();
    case Evaluation::slash:
        return t.scoutEvalAdequate();
    case Evaluation::minus:
        return t.scoutEvalMinus();
    case Evaluation::error:
        return t.scoutEvalError();
    }
    // Reached only by a value that no case names; the row then shows no rating name.
    return {};
}

QColor ActionListLabels::ratingColor(Evaluation rating)
{
    switch (rating) {
    case Evaluation::perfect:
        return QColor(0x2E, 0x7D, 0x32);
    case Evaluation::plus:
        return QColor(0x66, 0xBB, 0x6A);
    case Evaluation::neutral:
        return QColor(0x42, 0xA5, 0xF5);
    case Evaluation::slash:
        return QColor(0x9E, 0x9E, 0x9E);
    case Evaluation::minus:
        return QColor(0xFF, 0xA7, 0x26);
    case Evaluation::error:
        return QColor(0xC6, 0x28, 0x28);
    }
    // A value that no case names gets the same grey as slash.
    return QColor(0x9E, 0x9E, 0x9E);
}

QColor ActionListLabels::genericColor(GenericKind kind)
{
    // The same green and red as the perfect and error badges in ratingColor.
    return genericKindScoresForUs(kind) ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
}

QString ActionListLabels::shirtText(const Match& match, qint64 playerId)
{
    const Player* player = match.playerById(playerId);
    return player ? QString::number(player->number) : QStringLiteral("?");
}

QString ActionListLabels::playerName(const AppLocalizations& t, const Match& match, qint64 playerId)
{
    const Player* player = match.playerById(playerId);
    return player ? player->name : t.scoutUnknown();
}

QString ActionListLabels::actionTitle(const AppLocalizations& t, const Match& match, const VolleyballAction& action)
{
    return shirtText(match, action.playerId) + QStringLiteral(" · ") + DomainLabels::skill(t, action.skill);
}

QString ActionListLabels::actionSubtitle(const AppLocalizations& t, const Match& match, const VolleyballAction& action)
{
    const QString name = playerName(t, match, action.playerId);
    // The test is on the presence of an index, not its value, so index 0 still counts and reads as
    // rotation 1. Index 2 reads as rotation 3.
    if (action.rotationIndex)
        return t.scoutActionWhoRot(name, action.setId, *action.rotationIndex + 1);
    return t.scoutActionWho(name, action.setId);
}

QString ActionListLabels::genericTitle(const AppLocalizations& t, const Match& match, const GenericEvent& event)
{
    return t.scoutPointSide(sideLabel(t, match, genericKindScoresForUs(event.kind)));
}

QString ActionListLabels::genericSubtitle(const AppLocalizations& t, const GenericEvent& event)
{
    return t.scoutGenericPointSet(event.setId);
}

QString ActionListLabels::sideLabel(const AppLocalizations& t, const Match& match, bool forUs)
{
    // Whether the user's team is at home may be unknown, and the side can then be named only from
    // the user's point of view.
    if (!match.myTeamIsHome)
        return forUs ? t.scoutUsCaps() : t.scoutThemCaps();
    // One comparison covers all four cases. A point for the opponent (false) while the user's team
    // is away (false) compares equal and gives HOME; the same point with the user's team at home
    // (true) gives AWAY.
    return forUs == *match.myTeamIsHome ? t.scoutHomeCaps() : t.scoutAwayCaps();
}

QString ActionListLabels::playerChoiceLabel(const Match& match, qint64 playerId)
{
    const Player* player = match.playerById(playerId);
    // The id keeps two missing players apart in the menu, which the "?" of shirtText would not.
    if (!player)
        return QStringLiteral("#") + QString::number(playerId);
    return QString::number(player->number) + u' ' + player->name;
}

QString ActionListLabels::actionDeleted(const AppLocalizations& t, const Match& match, const VolleyballAction& action)
{
    return t.scoutActionDeleted(
        shirtText(match, action.playerId), DomainLabels::skill(t, action.skill), evaluationSymbol(action.evaluation));
}

QString ActionListLabels::pointDeleted(const AppLocalizations& t, const Match& match, const GenericEvent& event)
{
    return t.scoutPointDeleted(sideLabel(t, match, genericKindScoresForUs(event.kind)));
}

bool ActionListLabels::ratingCanChange(Skill skill)
{
    return evaluationsOfferedFor(skill).size() > 1;
}

std::vector<Evaluation> ActionListLabels::ratingChoices(Skill skill, Evaluation current)
{
    std::vector<Evaluation> choices = evaluationsOfferedFor(skill);
    // The stored rating has to be among the choices, or the menu could not show what the action
    // holds now. The insertion changes only this local list, not what the skill offers elsewhere.
    if (std::find(choices.begin(), choices.end(), current) == choices.end())
        choices.insert(choices.begin(), current);
    return choices;
}
