/*
 * Builds the reference key and the readable texts for a comment on an action or point event. A key
 * runs from the item's own part and the match identity through keyText, which joins them, to key,
 * which hashes the result. The labels take their player and side texts from ActionListLabels, so
 * the chat names an item as the list does. Labels depend on the language and the keys do not.
 */
#include "logic/actions/ActionReference.h"

#include "core/Ids.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/actions/ActionListLabels.h"
#include "logic/video/VideoLinks.h"
#include "models/Match.h"

#include <QStringList>

namespace {
const QString kSeparator = QStringLiteral(" · ");
}

QString ActionReference::keyText(
    const QString& kind, const QString& localTeamId, const QString& matchIdentity, const QString& itemPart)
{
    // An empty part still leaves its bar, as in "action||identity|item". Changing the order or the
    // separator would change the keys, and comments already stored would no longer match their
    // items.
    return QStringList { kind, localTeamId, matchIdentity, itemPart }.join(u'|');
}

QString ActionReference::key(
    const QString& kind, const QString& localTeamId, const QString& matchIdentity, const QString& itemPart)
{
    return sha1Hex(keyText(kind, localTeamId, matchIdentity, itemPart));
}

QString ActionReference::matchIdentity(const Match& match)
{
    // An empty uid counts as none, so such a match is identified by its date.
    if (match.uid && !match.uid->isEmpty())
        return *match.uid;
    return match.date.toIso();
}

QString ActionReference::actionItemPart(const VolleyballAction& action)
{
    // The skill goes in as an index, since its label would differ between devices set to different
    // languages.
    return QStringList { QString::number(action.setId), action.timestamp.toIso(), QString::number(action.playerId),
        QString::number(skillIndex(action.skill)) }
        .join(u'|');
}

QString ActionReference::genericItemPart(const GenericEvent& event)
{
    // The kind enters as its enum number, so reordering GenericKind would change the keys of
    // existing events.
    return QStringList { QString::number(event.setId), event.timestamp.toIso(),
        QString::number(static_cast<int>(event.kind)) }
        .join(u'|');
}

QString ActionReference::actionKey(const QString& localTeamId, const Match& match, const VolleyballAction& action)
{
    return key(QStringLiteral("action"), localTeamId, matchIdentity(match), actionItemPart(action));
}

QString ActionReference::genericKey(const QString& localTeamId, const Match& match, const GenericEvent& event)
{
    return key(QStringLiteral("generic"), localTeamId, matchIdentity(match), genericItemPart(event));
}

QString ActionReference::actionLabel(const AppLocalizations& t, const Match& match, const VolleyballAction& action)
{
    return ActionListLabels::shirtText(match, action.playerId) + kSeparator + DomainLabels::skill(t, action.skill)
        + kSeparator + t.scoutSetN(action.setId);
}

QString ActionReference::genericLabel(const AppLocalizations& t, const Match& match, const GenericEvent& event)
{
    return ActionListLabels::genericTitle(t, match, event) + kSeparator + t.scoutSetN(event.setId);
}

QString ActionReference::commentHeader(const QString& label, std::optional<int> videoSeconds)
{
    if (!videoSeconds)
        return label;
    return label + kSeparator + formatVideoTime(*videoSeconds);
}

QString ActionReference::targetLabel(const QString& label)
{
    return cutAtCodePoint(label, kMaxTargetLabelLength);
}

QString ActionReference::suggestionBody(
    const AppLocalizations& t, const QString& actionLabel, Evaluation current, Evaluation proposed, const QString& note)
{
    QString body = t.scoutEvalSuggestBody(actionLabel, evaluationSymbol(current), evaluationSymbol(proposed));
    if (!note.isEmpty())
        body += u'\n' + note;
    return body;
}

QString ActionReference::cutAtCodePoint(const QString& text, qsizetype maxUnits)
{
    if (maxUnits <= 0)
        return {};
    if (text.size() <= maxUnits)
        return text;
    // The text is longer than maxUnits here, so reading at(end) stays in range. With a limit of
    // 120, a pair at positions 119 and 120 would be split; the cut moves back and 119 units
    // remain.
    qsizetype end = maxUnits;
    if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}
