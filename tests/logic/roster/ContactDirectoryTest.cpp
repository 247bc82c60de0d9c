/*
 * Checks the logic behind a contact list on one small fixed team: which players a search shows,
 * how they fall into letter groups, where the index bar leads, and what a card and its links
 * contain. filtered() also sorts, by last or by first name, and grouped() takes its result with
 * the same flag, so the two must agree. Players are compared as lists of ids, which checks the
 * order along with the selection.
 */
#include "logic/roster/ContactDirectory.h"

#include "l10n/AppLocalizations.h"
#include "logic/roster/ContactRules.h"
#include "support/TestEnvironment.h"

namespace {

// A null phone or email leaves the field unset, which is not the same as setting it to an empty
// text.
TeamPlayer player(const char* id, const char* first, const char* last, QStringList roles = {}, const char* phone = nullptr,
    const char* email = nullptr)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.roles = roles;
    if (phone)
        p.phone = QString::fromLatin1(phone);
    if (email)
        p.email = QString::fromLatin1(email);
    return p;
}

QStringList idsOf(const QList<TeamPlayer>& players)
{
    QStringList ids;
    for (const TeamPlayer& p : players)
        ids << p.id;
    return ids;
}

// Each row brings an edge case: a lower-case first name, an accented initial, an empty first name,
// and a leading digit with a lower-case last name. The list is built before any fixture is set up,
// so player() must not need anything prepared there.
const QList<TeamPlayer> kTeam = {
    player("rossi", "Anna", "Rossi", { QStringLiteral("Libero") }, "+39 347-123-4567", "anna@club.it"),
    player("bianchi", "marco", "Bianchi", { QStringLiteral("Palleggiatore") }, "02 555 1234"),
    player("emma", "\u00e9milie", "Zanetti", { QStringLiteral("Banda") }),
    player("nofirst", "", "Verdi", {}, nullptr, "verdi@club.it"),
    player("digit", "3Ale", "ardito"),
};

class ContactDirectoryTest : public VkTest {
protected:
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
};

} // namespace

TEST_F(ContactDirectoryTest, SearchLooksAtNamesMailPhoneDigitsAndRoles)
{
    struct Case {
        const char* search;
        const AppLocalizations* texts;
        QStringList ids; // in last-name order
    };
    // Text and digits are searched separately. "123 4567" becomes 1234567, which is inside
    // 393471234567. "anna 0" matches no text, but its single digit 0 is in the phone of "bianchi"
    // and not in that of "rossi". Blanks are not trimmed, so three spaces are a search that finds
    // nobody.
    const Case cases[] = {
        { "", &it, { "bianchi", "rossi", "nofirst", "emma", "digit" } },
        { "libero", &it, { "rossi" } },
        { "palleg", &it, { "bianchi" } },
        { "setter", &en, { "bianchi" } },              // the role's label in the screen's language
        { "123 4567", &it, { "rossi" } },              // digits across a prefix and dashes
        { "anna 0", &it, { "bianchi" } },              // any digit reaches every phone holding it
        { "anna rossi ", &it, {} },                    // a trailing space is part of the search
        { "   ", &it, {} },
        { "CLUB.IT", &it, { "rossi", "nofirst" } },
        { "\u00c9mi", &it, { "emma" } },               // lower-casing only: the accent must match
        { "Emi", &it, {} },
        { "347-", &it, { "rossi" } },                  // the phone as stored
    };
    for (const Case& c : cases) {
        const QList<TeamPlayer> shown
            = ContactDirectory::filtered(kTeam, QString::fromUtf8(c.search), true, *c.texts);
        EXPECT_EQ(idsOf(shown), c.ids) << c.search;
    }
}

TEST_F(ContactDirectoryTest, GroupsFollowTheSortNameInCodeUnitOrder)
{
    auto letters = [](const QList<ContactGroup>& groups) {
        QStringList out;
        for (const ContactGroup& g : groups)
            out << g.letter + QLatin1Char(':') + idsOf(g.players).join(QLatin1Char(','));
        return out;
    };
    // By last name: upper case before lower case, so "ardito" comes last, under "A".
    const auto byLast = ContactDirectory::grouped(ContactDirectory::filtered(kTeam, {}, true, it), true);
    // The sort uses the name as stored, but the group letter is upper-cased: "ardito" stands after
    // "Zanetti" and still gets an "A".
    EXPECT_EQ(letters(byLast), (QStringList { "A:digit", "B:bianchi", "R:rossi", "V:nofirst", "Z:emma" }));
    // By first name: an empty name under "#", a digit of its own, the accented initial after "Z".
    const auto byFirst = ContactDirectory::grouped(ContactDirectory::filtered(kTeam, {}, false, it), false);
    EXPECT_EQ(letters(byFirst), (QStringList { "#:nofirst", "3:digit", "A:rossi", "M:bianchi", "\u00c9:emma" }));
}

TEST_F(ContactDirectoryTest, TheIndexBarFallsBackToTheNearestEarlierSection)
{
    const QSet<QString> sections { "C", "M", "Z" };
    auto has = [&](const QString& l) { return sections.contains(l); };
    // A letter without a section steps back through the bar: from P over O and N to M. "#" is the
    // last entry of the bar, so it falls back to Z.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        { "M", QStringLiteral("M") },
        { "P", QStringLiteral("M") },
        { "B", std::nullopt }, // nothing before it: the top
        { "#", QStringLiteral("Z") },
    };
    for (const auto& [letter, target] : cases)
        EXPECT_EQ(ContactDirectory::scrollTarget(QString::fromLatin1(letter), has), target) << letter;

    EXPECT_EQ(ContactDirectory::indexLetters().size(), ContactDirectory::kIndexCount);
    // The position is a fraction of the bar's height, cut into 27 equal cells: 0.5 * 27 is 13.5,
    // so cell 13, which is N. Positions outside the bar are clamped; 1.0 would give cell 27, one
    // past the end, and must still be "#".
    EXPECT_EQ(ContactDirectory::letterAt(-0.5), QStringLiteral("A"));
    EXPECT_EQ(ContactDirectory::letterAt(0.5), QStringLiteral("N"));
    EXPECT_EQ(ContactDirectory::letterAt(1.0), QStringLiteral("#"));
    EXPECT_EQ(ContactDirectory::letterAt(26.5 / 27), QStringLiteral("#"));
}

TEST_F(ContactDirectoryTest, CardFiguresAgeInitialsAndAvatarColour)
{
    const QDate today(2025, 11, 14);
    // The age is the difference in years, less one while this year's birthday is still to come.
    // For 2026 that is 2025 - 2026 = -1, with no clamping to zero.
    const std::pair<QDate, int> ages[] = {
        { QDate(2005, 11, 14), 20 }, // a birthday today counts
        { QDate(2005, 11, 15), 19 },
        { QDate(2005, 12, 1), 19 },
        { QDate(2008, 2, 29), 17 },
        { QDate(2026, 1, 1), -1 }, // a future date is shown as it comes out
    };
    for (const auto& [birth, age] : ages)
        EXPECT_EQ(ContactDirectory::age(birth, today), age) << birth.toString(Qt::ISODate).toStdString();

    // Initials are upper-cased, and an empty name adds nothing, so the result can have two, one or
    // no letters.
    EXPECT_EQ(ContactDirectory::initials(kTeam.at(1)), QStringLiteral("MB"));
    EXPECT_EQ(ContactDirectory::initials(kTeam.at(3)), QStringLiteral("V"));
    EXPECT_EQ(ContactDirectory::initials(player("x", "", "")), QString());

    EXPECT_EQ(ContactDirectory::avatarColor(8), QColor::fromRgb(0xFF3949AB));
    EXPECT_EQ(ContactDirectory::avatarColor(13), QColor::fromRgb(0xFF6A1B9A));
    // A negative number must give a colour too.
    EXPECT_EQ(ContactDirectory::avatarColor(-1), QColor::fromRgb(0xFF283593));
}

TEST_F(ContactDirectoryTest, LinksAreBuiltFromCheckedPartsOnly)
{
    // Blanks, brackets and dashes are dropped and the leading plus is kept. Text that holds no
    // number gives no link at all.
    EXPECT_EQ(ContactRules::dialLink(QStringLiteral("+39 (347) 123-45 67"))->toString(),
        QStringLiteral("tel:+393471234567"));
    EXPECT_FALSE(ContactRules::dialLink(QStringLiteral("call me")));
    EXPECT_EQ(ContactRules::mailLink(QStringLiteral("  anna@club.it "))->toString(), QStringLiteral("mailto:anna@club.it"));
    // These characters have a meaning in a mailto link and could add recipients or a body, so the
    // address is refused as a whole instead of being escaped or cut.
    for (const char* bad : { "a@b.it?cc=x@y.zz", "a@b.it&body=x", "a b@c.it", "a@b.it#x" })
        EXPECT_FALSE(ContactRules::mailLink(QString::fromLatin1(bad))) << bad;
}
