/*
 * Checks the tables behind the roster exports and the card picture drawn from them. A single team
 * from roster() feeds most tests, with values picked to hit the special cell rules, so changing
 * one of its fields usually means changing several expected columns. RosterTables turns the team
 * into columns and rows of text with optional colour and bold, and widths then spreads the columns
 * over a given room. TeamRosterContent lays the tables out on a card, which is rendered to an
 * image whose pixels are sampled.
 */
#include "logic/roster/RosterTables.h"

#include "core/Clock.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/exports/ExportPicture.h"
#include "logic/roster/TeamRosterContent.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QDir>
#include <QImage>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

const QString kDash = QStringLiteral("\u2014");

TeamPlayer player(const char* id, int number, const char* first, const char* last)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    return p;
}

StaffMember member(const char* id, const char* role, const char* last)
{
    StaffMember m;
    m.id = QString::fromLatin1(id);
    m.role = QString::fromUtf8(role);
    m.lastName = QString::fromUtf8(last);
    return m;
}

// Counts from today's date, because the certificate colours depend on the days left at the time of
// the run.
DateTime inDays(int days)
{
    return DateTime::fromDate(Clock::now().date().addDays(days));
}

// Players numbered 12, 3, 7 with every kind of cell, a captain without roles and
// staff whose order depends on role and last name.
TeamProfile roster()
{
    TeamPlayer a = player("a", 12, "Lia", "Verdi");
    a.roles = { QStringLiteral("Libero") };
    a.weight = 70;
    a.height = 1.75;
    a.jump = 55.6;
    a.medCertExpiry = inDays(30);
    // Blanks only, which the table must show like a missing phone.
    a.phone = QStringLiteral("   ");
    // This sets the optional to an empty text, which is not the same as leaving it unset: the size
    // cell comes out empty here, while player "b", who has no size, gets a dash.
    a.size = QString();
    // With both names empty, the last name cell shows the dash and the first name cell stays
    // blank.
    TeamPlayer b = player("b", 3, "", "");
    b.weight = 80;
    // A height of zero is a value and is printed as 0.00, but no BMI can be derived from it.
    b.height = 0;
    b.medCertExpiry = inDays(31);
    b.email = QStringLiteral("  b@club.it ");
    TeamPlayer c = player("c", 7, "Anna", "Rossi");
    c.weight = 80;
    c.height = 2.0;
    c.medCertExpiry = inDays(91);
    c.birthDate = DateTime::fromParts(2009, 5, 2);
    c.size = QStringLiteral("XL");
    TeamProfile team = TeamProfile::make(QStringLiteral("Falcons"), { a, b, c }, QStringLiteral("t1"));
    // The captain has no roles, so the captain mark has to follow the dash.
    team.captainId = QStringLiteral("b");
    // Three members share a role and one of their names is in lower case, which tests the second
    // sort key. "Mental coach" is a free text role and must end up last even though Abate would
    // come first by name.
    team.staff = { member("s1", "Allenatore", "bianchi"), member("s2", "Scoutman", "Neri"),
        member("s3", "Allenatore", "Zola"), member("s4", "Mental coach", "Abate"),
        member("s5", "Allenatore", "Bruni") };
    return team;
}

// Collects one column from top to bottom, so that a single comparison checks both the row order
// and the cell texts.
std::vector<QString> column(const RosterTables::Table& table, size_t c)
{
    std::vector<QString> out;
    for (const auto& row : table.rows)
        out.push_back(row.at(c).text);
    return out;
}

class RosterTablesTest : public VkTest { };

} // namespace

TEST_F(RosterTablesTest, ValueRulesWriteMissingValuesAsADash)
{
    EXPECT_EQ(RosterTables::txt(std::nullopt), kDash);
    EXPECT_EQ(RosterTables::txt(QStringLiteral("  ")), kDash);
    EXPECT_EQ(RosterTables::txt(QStringLiteral(" a@b.it ")), QStringLiteral("a@b.it"));
    EXPECT_EQ(RosterTables::date(std::nullopt, QStringLiteral("it")), kDash);
    EXPECT_EQ(RosterTables::date(DateTime::fromParts(2009, 5, 2), QStringLiteral("it")),
        TeamLabels::teamDateText(DateTime::fromParts(2009, 5, 2), QStringLiteral("it")));
    // Zero counts as a value and is not replaced by the dash. Halves go up: 1.755 becomes 1.76 and
    // 55.5 becomes 56.
    const struct {
        std::optional<double> value;
        int decimals;
        const char* text;
    } numbers[] = { { std::nullopt, 1, "\u2014" }, { 70, 1, "70.0" }, { 1.755, 2, "1.76" }, { 55.5, 0, "56" },
        { 0, 2, "0.00" } };
    for (const auto& n : numbers)
        EXPECT_EQ(RosterTables::num(n.value, n.decimals), QString::fromUtf8(n.text)) << n.text;
}

TEST_F(RosterTablesTest, PlayersTableByNumberWithCaptainBmiAndCertificateColours)
{
    const RosterTables::Table table = RosterTables::players(roster(), texts("en"));
    // An assertion that stops the test, because the lines below index into the columns.
    ASSERT_EQ(table.columns.size(), 13u);
    EXPECT_EQ(table.columns[0].header, QStringLiteral("No."));
    EXPECT_EQ(table.columns[4].header, QStringLiteral("Email"));
    EXPECT_EQ(table.columns[5].header, QStringLiteral("Phone"));
    EXPECT_EQ(column(table, 0), (std::vector<QString> { "3", "7", "12" }));
    EXPECT_EQ(column(table, 1), (std::vector<QString> { kDash, "Rossi", "Verdi" }));
    EXPECT_EQ(column(table, 2), (std::vector<QString> { "", "Anna", "Lia" }));
    // The mark " (C)" is appended to whatever the role cell shows, even to a dash.
    EXPECT_EQ(column(table, 3), (std::vector<QString> { kDash + " (C)", kDash, "Libero" }));
    EXPECT_EQ(column(table, 4), (std::vector<QString> { "b@club.it", kDash, kDash }));
    EXPECT_EQ(column(table, 5), (std::vector<QString> { kDash, kDash, kDash }));
    EXPECT_EQ(column(table, 7), (std::vector<QString> { "80.0", "80.0", "70.0" }));
    EXPECT_EQ(column(table, 8), (std::vector<QString> { "0.00", "2.00", "1.75" }));
    // The table rounds the jump, so 55.6 becomes 56, whereas the form and BodyFigures::jumpText
    // cut the decimals off.
    EXPECT_EQ(column(table, 9), (std::vector<QString> { kDash, kDash, "56" }));
    // Player 7 has 80 / (2.0 * 2.0) = 20.0 and player 12 has 70 / (1.75 * 1.75) = 22.86, shown as
    // 22.9. Player 3 gets a dash because of the zero height.
    EXPECT_EQ(column(table, 10), (std::vector<QString> { kDash, "20.0", "22.9" }));
    EXPECT_EQ(column(table, 12), (std::vector<QString> { kDash, "XL", "" }));

    // 30 days left: red and bold; 31: amber and bold; 91: plain.
    const auto& cert31 = table.rows[0][11];
    // Rows follow the shirt numbers 3, 7, 12 and not the order in roster(), so row 0 is "b" with
    // 31 days, row 1 is "c" with 91 and row 2 is "a" with 30.
    const auto& cert91 = table.rows[1][11];
    const auto& cert30 = table.rows[2][11];
    EXPECT_TRUE(cert30.bold);
    EXPECT_EQ(cert30.color, QColor::fromRgba(RosterTables::kRed));
    EXPECT_TRUE(cert31.bold);
    EXPECT_EQ(cert31.color, QColor::fromRgba(RosterTables::kAmber));
    EXPECT_FALSE(cert91.bold);
    // A plain cell carries no colour of its own, as opposed to one set to the normal text colour.
    EXPECT_FALSE(cert91.color);
}

// The role decides first and the last name only within the same role, so Neri the Scoutman comes
// after the three coaches.
TEST_F(RosterTablesTest, StaffByRoleThenLastNameWithTypedRolesLast)
{
    const RosterTables::Table table = RosterTables::staff(roster(), texts("it"));
    ASSERT_EQ(table.columns.size(), 7u);
    EXPECT_EQ(table.columns[3].header, QStringLiteral("Telefono"));
    EXPECT_EQ(table.columns[4].header, QStringLiteral("Email"));
    // Upper case sorts before lower case.
    EXPECT_EQ(column(table, 1), (std::vector<QString> { "Bruni", "Zola", "bianchi", "Neri", "Abate" }));
    EXPECT_EQ(column(table, 0).back(), QStringLiteral("Mental coach"));
}

TEST_F(RosterTablesTest, FlexibleColumnsShareWhatTheFixedOnesLeave)
{
    const RosterTables::Table table = RosterTables::players(roster(), texts("it"));
    // The PDF's landscape content width.
    const std::vector<qreal> pdf = RosterTables::widths(table.columns, 728.51, true);
    // The fixed columns take 392 of the width and the flexible ones share the rest in 10.2 parts:
    // 336.51 / 10.2 is about 32.99 per part. Column 1 has 2.0 parts, about 65.98, and the email
    // column 4.1 parts, about 135.26. Adding a column or changing a share alters both constants.
    const qreal unit = (728.51 - 392) / 10.2;
    EXPECT_NEAR(pdf[0], 22, 1e-9);
    EXPECT_NEAR(pdf[1], 2.0 * unit, 1e-9);
    EXPECT_NEAR(pdf[4], 4.1 * unit, 1e-9);
    // The card's inner width.
    const std::vector<qreal> card = RosterTables::widths(table.columns, TeamRosterContent::kInnerWidth, false);
    // The flexible columns take up exactly what is left, so the widths add up to the room, apart
    // from rounding in the last digits.
    qreal sum = 0;
    for (qreal w : card)
        sum += w;
    EXPECT_NEAR(sum, TeamRosterContent::kInnerWidth, 1e-9);
    // The phone column is a fixed one, so its width does not depend on the room.
    EXPECT_NEAR(card[5], 124, 1e-9);
    // Fixed columns wider than the room leave the flexible ones at 0, never below.
    for (qreal w : RosterTables::widths(table.columns, 100, false))
        EXPECT_GE(w, 0);
}

TEST_F(RosterTablesTest, RosterCardDrawsHeaderTablesAndSignature)
{
    const TeamRosterContent card(roster(), texts("it"));
    EXPECT_EQ(card.size().width(), 1280);
    EXPECT_EQ(card.title(), QStringLiteral("Falcons"));
    EXPECT_EQ(card.counts(), texts("it").teamPlayersCount(3) + QStringLiteral("  \u00B7  ") + texts("it").teamStaffCount(5));
    // Must hold before the rectangle is dereferenced below; a team without staff has none.
    ASSERT_TRUE(card.staffRect());
    EXPECT_GT(card.staffRect()->top(), card.playersRect().bottom());
    // One header row and three player rows of equal height.
    EXPECT_NEAR(card.playersRect().height(), card.rowHeight() * 4, 1e-9);

    // At scale 1 one card unit is one pixel, so the layout rectangles can be used directly as
    // image coordinates.
    const QImage image = ExportRendering::render(card, 1);
    ASSERT_FALSE(image.isNull());
    const auto at = [&](qreal x, qreal y) { return image.pixelColor(int(x), int(y)); };
    // The dark band, the dark header row, a white first row and a shaded second row.
    EXPECT_EQ(at(TeamRosterContent::kMargin + 40, TeamRosterContent::kMargin + 3), QColor(0x26, 0x32, 0x38));
    const QRectF players = card.playersRect();
    EXPECT_EQ(at(players.left() + 2, players.top() + 2), QColor(0x26, 0x32, 0x38));
    // 1.5 rows down is the middle of the first player row, since the header takes up the first row
    // height; 2.5 is the middle of the second. The sample sits 3 units in from the right edge.
    EXPECT_EQ(at(players.right() - 3, players.top() + card.rowHeight() * 1.5), QColor(Qt::white));
    EXPECT_EQ(at(players.right() - 3, players.top() + card.rowHeight() * 2.5), QColor(0xF5, 0xF6, 0xFA));
    EXPECT_EQ(at(2, image.height() - 2), QColor(Qt::white));

    // Saves the card in three languages as pictures to look at. The test itself checks only that
    // each file could be written, not how it looks.
    for (const char* code : { "it", "de", "ja" }) {
        const TeamRosterContent localized(roster(), texts(code));
        const QImage shot = ExportRendering::render(localized, 1);
        EXPECT_TRUE(shot.save(QDir(uitest::screenshotDir()).filePath(QStringLiteral("roster-card-%1.png").arg(code))));
    }
}

TEST_F(RosterTablesTest, EmptyTeamShowsTheFallbackNameAndNoStaffSection)
{
    // No name, no players and no staff: the title falls back to a localized word, and the staff
    // count is left out of the counts line instead of being shown as zero.
    TeamProfile team = TeamProfile::make(QString(), {}, QStringLiteral("t1"));
    const TeamRosterContent card(team, texts("it"));
    EXPECT_EQ(card.title(), QStringLiteral("Squadra"));
    EXPECT_EQ(card.counts(), texts("it").teamPlayersCount(0));
    EXPECT_FALSE(card.staffRect());
    EXPECT_TRUE(card.playersTable().rows.empty());
    // The label is put in capitals by the rules of the given language, followed by two spaces and
    // the count. In Turkish a small "i" becomes a dotted capital "İ", which language-neutral
    // capitals would turn into a plain "I".
    EXPECT_EQ(RosterTables::sectionLabel(texts("it").teamSectionPlayers(), 0, QStringLiteral("it")),
        QStringLiteral("GIOCATORI  (0)"));
    EXPECT_EQ(RosterTables::sectionLabel(QStringLiteral("istasyon"), 2, QStringLiteral("tr")),
        QStringLiteral("İSTASYON  (2)"));
}
