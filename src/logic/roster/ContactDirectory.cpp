/*
 * Sorts and searches the players, groups them under letters and maps the letter bar to those
 * groups. filtered() orders and narrows the list, and grouped() then builds the sections, keeping
 * the order it receives within each. A touch on the bar goes through letterAt() to a letter and
 * through scrollTarget() to a section that exists. The remaining functions give ages, initials and
 * avatar colours.
 */
#include "logic/roster/ContactDirectory.h"

#include "l10n/DomainLabels.h"

#include <algorithm>

namespace {

// Returns a reference into the player, valid only as long as that player is.
const QString& sortName(const TeamPlayer& p, bool byLastName)
{
    return byLastName ? p.lastName : p.firstName;
}

// Keeps only the digits 0 to 9, so "+39 333-12" becomes "3933312".
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

} // namespace

QList<TeamPlayer> ContactDirectory::filtered(const QList<TeamPlayer>& players, const QString& search, bool byLastName,
    const AppLocalizations& texts)
{
    QList<TeamPlayer> sorted = players;
    // QString's operator< compares UTF-16 code units, with no locale involved.
    std::stable_sort(sorted.begin(), sorted.end(), [byLastName](const TeamPlayer& a, const TeamPlayer& b) {
        return sortName(a, byLastName) < sortName(b, byLastName);
    });
    if (search.isEmpty())
        return sorted;
    QList<TeamPlayer> kept;
    for (const TeamPlayer& p : sorted) {
        if (matches(p, search, texts))
            kept << p;
    }
    return kept;
}

bool ContactDirectory::matches(const TeamPlayer& p, const QString& search, const AppLocalizations& texts)
{
    const QString q = search.toLower();
    const QString d = digitsOf(q);
    const QString phone = p.phone.value_or(QString());
    if (p.fullName().toLower().contains(q) || p.email.value_or(QString()).toLower().contains(q) || phone.contains(q))
        return true;
    // Lets "3331" find a phone stored as "333 123". The empty check is needed because every string
    // contains the empty one, so a search without digits would match everybody.
    if (!d.isEmpty() && digitsOf(phone).contains(d))
        return true;
    return std::any_of(p.roles.begin(), p.roles.end(), [&](const QString& role) {
        return role.toLower().contains(q) || DomainLabels::role(texts, role).toLower().contains(q);
    });
}

QString ContactDirectory::groupLetter(const TeamPlayer& player, bool byLastName)
{
    const QString& name = sortName(player, byLastName);
    // An empty name has no first character to read, so it must leave before at(0).
    if (name.isEmpty())
        return QStringLiteral("#");
    // A letter outside the basic plane is kept whole.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QList<ContactGroup> ContactDirectory::grouped(const QList<TeamPlayer>& sorted, bool byLastName)
{
    QList<ContactGroup> groups;
    for (const TeamPlayer& p : sorted) {
        const QString letter = groupLetter(p, byLastName);
        // Searches all sections, not just the last: in code-unit order "Alba", "Bruno", "anna" are
        // not adjacent by letter, yet "anna" must join "A".
        auto it = std::find_if(groups.begin(), groups.end(), [&](const ContactGroup& g) { return g.letter == letter; });
        if (it == groups.end())
            groups.append(ContactGroup { letter, { p } });
        else
            it->players.append(p);
    }
    // Sections arise in order of first appearance, so "Zoe" before "anna" would put Z ahead of A.
    // "#" sorts before the letters here, although it is last on the bar.
    std::stable_sort(groups.begin(), groups.end(),
        [](const ContactGroup& a, const ContactGroup& b) { return a.letter < b.letter; });
    return groups;
}

const QStringList& ContactDirectory::indexLetters()
{
    static const QStringList letters = [] {
        QStringList list;
        for (char c = 'A'; c <= 'Z'; ++c)
            list << QString(QLatin1Char(c));
        list << QStringLiteral("#");
        return list;
    }();
    return letters;
}

QString ContactDirectory::letterAt(double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    // A fraction of 0.5 gives 13.5, so index 13, "N". Exactly 1.0 gives 27, one past the end,
    // which the clamp brings back to "#". kIndexCount must match the length of indexLetters().
    const int index = std::clamp(int(f * kIndexCount), 0, kIndexCount - 1);
    return indexLetters().at(index);
}

std::optional<QString> ContactDirectory::scrollTarget(const QString& letter,
    const std::function<bool(const QString&)>& hasSection)
{
    if (hasSection(letter))
        return letter;
    const QStringList& letters = indexLetters();
    // A letter that is not on the bar gives -1, and the search then starts from "#". With sections
    // only for B and F, "D" tries C and lands on B.
    const int at = int(letters.indexOf(letter));
    // "#" sits last on the bar, so it looks back from "Z" like any other letter.
    for (int i = (at < 0 ? kIndexCount : at) - 1; i >= 0; --i) {
        if (hasSection(letters.at(i)))
            return letters.at(i);
    }
    return std::nullopt;
}

int ContactDirectory::age(const QDate& birth, const QDate& today)
{
    int years = today.year() - birth.year();
    // Born on 20 June 2010, a player is 13 on 19 June 2024 and 14 a day later. A birthday on 29
    // February counts from 1 March in common years.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

QString ContactDirectory::initials(const TeamPlayer& player)
{
    QString text;
    for (const QString& name : { player.firstName, player.lastName }) {
        // An empty name adds nothing, so the result may be one initial or none.
        if (!name.isEmpty())
            text += name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1).toUpper();
    }
    return text;
}

QColor ContactDirectory::avatarColor(int shirtNumber)
{
    static constexpr QRgb colors[] = { 0xFF3949AB, 0xFF00796B, 0xFFE65100, 0xFF1565C0, 0xFFC62828, 0xFF6A1B9A,
        0xFF2E7D32, 0xFF283593 };
    // In C++ the remainder of a negative number is negative or zero; adding 8 keeps the index in
    // range: -3 gives 5, and 12 gives 4. The 8 must match the number of colours.
    const int remainder = ((shirtNumber % 8) + 8) % 8;
    return QColor::fromRgba(colors[remainder]);
}
