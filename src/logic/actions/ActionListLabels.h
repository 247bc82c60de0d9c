#pragma once

#include "core/MatchEnums.h"

#include <QColor>
#include <QString>
#include <vector>

class AppLocalizations;
struct GenericEvent;
struct Match;
struct VolleyballAction;

// The words and colours of the action list's rows, menus and notices, in the
// catalog's language. Names of players come from users and shared teams: screens
// show every text from here as plain text.
class ActionListLabels {
public:
    // The rating's name ("Perfect" ... "Error"); slash is "Adequate".
    static QString ratingName(const AppLocalizations& t, Evaluation rating);
    // Badge colours: perfect dark green, plus light green, neutral blue, slash grey,
    // minus orange, error red.
    static QColor ratingColor(Evaluation rating);
    // Green for a point event that counts for the user's team, red otherwise.
    static QColor genericColor(GenericKind kind);

    // The shirt number of the action's player, or "?" when no match player has the id.
    static QString shirtText(const Match& match, qint64 playerId);
    // The player's name, or "unknown" in the catalog's language.
    static QString playerName(const AppLocalizations& t, const Match& match, qint64 playerId);

    // "7 · Attack"
    static QString actionTitle(const AppLocalizations& t, const Match& match, const VolleyballAction& action);
    // "Rossi · Set 2", with " · Rotation 3" when the action has a rotation index (index + 1).
    static QString actionSubtitle(const AppLocalizations& t, const Match& match, const VolleyballAction& action);
    // "Point US" / "Point HOME" ...
    static QString genericTitle(const AppLocalizations& t, const Match& match, const GenericEvent& event);
    // "Generic point · Set 2"
    static QString genericSubtitle(const AppLocalizations& t, const GenericEvent& event);

    // US/THEM without a home side; with one HOME when the point's side is the home
    // side (the user's team at home, or the opponent when the user's team is away),
    // else AWAY.
    static QString sideLabel(const AppLocalizations& t, const Match& match, bool forUs);

    // The player menu's entry: shirt number, a space and the name; "#" and the id for
    // an id missing from the roster.
    static QString playerChoiceLabel(const Match& match, qint64 playerId);

    // "Deleted: 7 Attack #"
    static QString actionDeleted(const AppLocalizations& t, const Match& match, const VolleyballAction& action);
    // "Deleted: point US"
    static QString pointDeleted(const AppLocalizations& t, const Match& match, const GenericEvent& event);

    // A rating can be changed only for a skill that offers more than one (not block).
    static bool ratingCanChange(Skill skill);
    // The ratings offered for the skill; a stored rating the skill does not offer comes first.
    static std::vector<Evaluation> ratingChoices(Skill skill, Evaluation current);
};
