#pragma once

#include "models/TeamPlayer.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppLocalizations;

// One letter section of the contact directory.
struct ContactGroup {
    QString letter;
    QList<TeamPlayer> players;
};

// How the contact directory sorts, searches and groups the active team's players,
// and the small figures of its cards. Names are compared code unit by code unit
// (upper case before lower case, accented letters after "z"), as stored.
class ContactDirectory {
public:
    static constexpr int kIndexCount = 27;

    // Sorted by last name (or first name), then kept when the search matches the
    // full name, the e-mail, the phone as stored, the phone's digits (when the
    // search holds digits) or a role word or its label. An empty search keeps all.
    static QList<TeamPlayer> filtered(const QList<TeamPlayer>& players, const QString& search, bool byLastName,
        const AppLocalizations& texts);
    static bool matches(const TeamPlayer& player, const QString& search, const AppLocalizations& texts);

    // The players under the upper-cased first character of their sort name ("#"
    // for an empty one), sections in code-unit order of their letters.
    static QList<ContactGroup> grouped(const QList<TeamPlayer>& sorted, bool byLastName);
    static QString groupLetter(const TeamPlayer& player, bool byLastName);

    // "A" to "Z", then "#".
    static const QStringList& indexLetters();
    // The index letter under a point of the bar, from its height fraction (clamped).
    static QString letterAt(double fraction);
    // The section a letter of the bar leads to: its own when it has one, else the
    // nearest earlier index letter that has one ("#" looks back from "Z"); nothing
    // means the top of the list.
    static std::optional<QString> scrollTarget(const QString& letter, const std::function<bool(const QString&)>& hasSection);

    // Whole years, one less before this year's birthday; a future date gives zero
    // or less, as it is.
    static int age(const QDate& birth, const QDate& today);
    // The first character of the first and of the last name, upper-cased.
    static QString initials(const TeamPlayer& player);
    static QColor avatarColor(int shirtNumber);
};
