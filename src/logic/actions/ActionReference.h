#pragma once

#include "core/MatchEnums.h"

#include <QString>
#include <optional>

class AppLocalizations;
struct GenericEvent;
struct Match;
struct VolleyballAction;

// How a comment in the team chat names the action or point event it is about: a
// short label people read, and a reference key that every member's device computes
// alike for the same item (the chat stores it with the message).
//
// The key is the lower-case hex SHA-1 of "kind|local team id|match identity|item",
// where the match identity is the match's uid (its date as ISO-8601 text when it has
// none) and the item is "set|timestamp|player id|skill index" for an action and
// "set|timestamp|kind index" for a point event. Neither the rating, the video
// second nor any label takes part, so a comment and a rating suggestion on the same
// action share a key.
class ActionReference {
public:
    // The chat keeps at most this many UTF-16 code units of a target label.
    static constexpr int kMaxTargetLabelLength = 120;

    static QString keyText(
        const QString& kind, const QString& localTeamId, const QString& matchIdentity, const QString& itemPart);
    static QString key(
        const QString& kind, const QString& localTeamId, const QString& matchIdentity, const QString& itemPart);

    static QString matchIdentity(const Match& match);
    static QString actionItemPart(const VolleyballAction& action);
    static QString genericItemPart(const GenericEvent& event);
    static QString actionKey(const QString& localTeamId, const Match& match, const VolleyballAction& action);
    static QString genericKey(const QString& localTeamId, const Match& match, const GenericEvent& event);

    // "7 · Attack · Set 2" ("?" for a player missing from the match).
    static QString actionLabel(const AppLocalizations& t, const Match& match, const VolleyballAction& action);
    // "Point US · Set 2"
    static QString genericLabel(const AppLocalizations& t, const Match& match, const GenericEvent& event);

    // The first line of a comment: the label, then " · " and the video time when the
    // item has one.
    static QString commentHeader(const QString& label, std::optional<int> videoSeconds);
    // The label as sent with a message: cut to kMaxTargetLabelLength code units.
    static QString targetLabel(const QString& label);

    // The rating suggestion's message: the sentence, then the note on its own line
    // when the note is not empty.
    static QString suggestionBody(const AppLocalizations& t, const QString& actionLabel, Evaluation current,
        Evaluation proposed, const QString& note);

    // At most maxUnits UTF-16 code units of the text, never ending inside a
    // surrogate pair (half a character would be invalid text once encoded).
    static QString cutAtCodePoint(const QString& text, qsizetype maxUnits);
};
