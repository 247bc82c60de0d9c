/*
 * Exports one prepared match to an Excel workbook and reads the cells back from the saved bytes,
 * checking values, types, styles and column widths. The expected addresses follow from the layout:
 * optional rows for sets and video sit above the player table, so leaving them out moves
 * everything below. Names and notes that look like formulas must stay strings throughout. The last
 * test goes through the save dialog, replaced by a scripted one, and covers the suggested name and
 * the three outcomes.
 */
#include "logic/exports/ExportService.h"

#include "l10n/AppLocale.h"
#include "l10n/TeamLabels.h"
#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"
#include "support/XlsxReadBack.h"

#include <QFile>

namespace {

class ExportServiceTest : public VkTest {
protected:
    // Sheet names and headings come from the active language, so English is set before each test.
    // One test below switches languages, and this keeps that from reaching the next.
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
    }

    // Returns null after recording a failure when the bytes cannot be read; the check is not fatal
    // because the function returns a value.
    Json readBack(const QByteArray& bytes)
    {
        QString error;
        const Json book = xlsxtools::readBack(bytes, tempPath(QStringLiteral("book.xlsx")), &error);
        EXPECT_FALSE(book.is_null()) << error.toStdString();
        return book;
    }

    // One player has six actions and the other none, so filled rows and empty rows can be
    // compared. The opponent's name, a player's name and a set note start with an equals sign or
    // contain one.
    static Match match()
    {
        Match m;
        m.ourTeamName = QStringLiteral("A.S.D. Volley 2000");
        m.opponentName = QStringLiteral("=cmd|' /C calc'!A0");
        m.date = DateTime::fromParts(2025, 3, 9, 18, 5);
        // The arguments are the id, the name and the shirt number: actions refer to the 1, while
        // the sheet shows the 7.
        m.players.push_back(Player(1, QStringLiteral("=HYPERLINK(\"http://evil.example\",\"x\")"), 7));
        m.players.push_back(Player(2, QStringLiteral("Bianchi"), 12));
        // A lambda returning nothing, which is what allows the fatal assertion inside; match
        // itself returns a value and could not hold it.
        auto add = [&](Skill s, Evaluation e, int set) {
            VolleyballAction a;
            a.skill = s;
            a.evaluation = e;
            a.playerId = 1;
            a.setId = set;
            a.timestamp = DateTime::fromParts(2025, 3, 9, 18, 10);
            ASSERT_TRUE(m.addAction(a));
        };
        // Three serves (one perfect, one error, one plus), two attacks (one perfect, one minus)
        // and one perfect block. The percentages and totals expected below are worked out from
        // these.
        add(Skill::serve, Evaluation::perfect, 1);
        add(Skill::serve, Evaluation::error, 1);
        add(Skill::serve, Evaluation::plus, 2);
        add(Skill::attack, Evaluation::perfect, 1);
        add(Skill::attack, Evaluation::minus, 2);
        add(Skill::block, Evaluation::perfect, 2);
        // One set won by each side and a third still at 0-0, which is listed but counts for
        // neither.
        m.sets = {MatchSet{1, 25, 20, std::nullopt}, MatchSet{2, 18, 25, QStringLiteral("=1+1")},
                  MatchSet{3, 0, 0, std::nullopt}};
        m.videoUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
        return m;
    }
};

const Json& cell(const Json& book, const char* sheet, const char* at)
{
    // A cell with nothing in it reads as an empty object, which is what the comparisons with
    // Json::object() rely on.
    return xlsxtools::cell(book, sheet, at);
}

} // namespace

TEST_F(ExportServiceTest, StatisticsSheetHasTheLayoutTypesAndStyles)
{
    const Json book = readBack(ExportService::matchWorkbook(match(), AppLocale::texts()));
    EXPECT_EQ(book["sheets"], Json::array({"Match Stats", "Set Scores"}));
    const char* s = "Match Stats";

    const Json& title = cell(book, s, "A1");
    EXPECT_EQ(title["v"], "Volley KELM — Match Statistics");
    EXPECT_EQ(title["fill"], "263238");
    EXPECT_EQ(title["font"], "FFFFFF");
    EXPECT_TRUE(title["bold"]);
    EXPECT_EQ(title["size"], 12);
    EXPECT_EQ(cell(book, s, "A2")["font"], "546E7A");
    EXPECT_EQ(cell(book, s, "B2")["v"], "A.S.D. Volley 2000  vs  =cmd|' /C calc'!A0");
    // Type s marks a string. As a formula, the same text would be evaluated by the spreadsheet
    // program.
    EXPECT_EQ(cell(book, s, "B2")["t"], "s");
    EXPECT_EQ(cell(book, s, "B3")["v"], (TeamLabels::teamDateText(match().date) + QStringLiteral("  18:05")).toStdString());
    // The 0-0 set appears in the brackets, yet the sets stand at 1 – 1.
    EXPECT_EQ(cell(book, s, "B4")["v"], "1 – 1 sets   (25-20  18-25  0-0)");
    EXPECT_EQ(cell(book, s, "A5")["v"], "Video");
    EXPECT_EQ(cell(book, s, "B5")["t"], "s");
    // The blank row between the match details and the section bar in row 7; the column headers
    // follow in row 8 and the players from row 9.
    EXPECT_EQ(cell(book, s, "A6"), Json::object());
    EXPECT_EQ(cell(book, s, "A7")["fill"], "37474F");

    // Headers: 28 columns in the table's order, centred on the dark fill.
    const std::vector<std::pair<const char*, const char*>> headers = {
        {"A8", "Player"}, {"B8", "S#"}, {"D8", "S/"}, {"E8", "S-"}, {"G8", "Tot S"}, {"J8", "R!"},
        {"Q8", "A-"}, {"R8", "A/"}, {"U8", "B#"}, {"V8", "Eff(S)"}, {"AA8", "Efc(A)"}};
    for (const auto& [at, text] : headers) {
        EXPECT_EQ(cell(book, s, at)["v"], text) << at;
        EXPECT_TRUE(cell(book, s, at)["center"]) << at;
        EXPECT_EQ(cell(book, s, at)["fill"], "263238") << at;
    }
    // AB is the 28th column, so the pair of checks fixes the end of the table.
    EXPECT_TRUE(cell(book, s, "AB8").contains("v"));
    EXPECT_FALSE(cell(book, s, "AC8").contains("v"));

    // A formula-like name stays a plain string; counts are numbers, ratios text.
    EXPECT_EQ(cell(book, s, "A9")["v"], "7 =HYPERLINK(\"http://evil.example\",\"x\")");
    EXPECT_EQ(cell(book, s, "A9")["t"], "s");
    EXPECT_EQ(cell(book, s, "B9")["v"], 1);
    EXPECT_EQ(cell(book, s, "B9")["t"], "n");
    EXPECT_EQ(cell(book, s, "G9")["v"], 3);
    EXPECT_EQ(cell(book, s, "V9")["v"], "0.0%");      // (1 - 1) / 3
    EXPECT_EQ(cell(book, s, "Y9")["v"], "66.7%");     // (1 + 1) / 3
    EXPECT_EQ(cell(book, s, "X9")["v"], "50.0%");     // (1 - 0) / 2
    EXPECT_EQ(cell(book, s, "W9")["v"], "-");         // no reception
    EXPECT_EQ(cell(book, s, "AB9")["v"], 3);          // ace, kill, block
    // A player without actions keeps his row with zeros and dashes.
    EXPECT_EQ(cell(book, s, "A10")["v"], "12 Bianchi");
    // Counts show 0 but ratios show a dash, because there is nothing to divide by.
    EXPECT_EQ(cell(book, s, "B10")["v"], 0);
    EXPECT_EQ(cell(book, s, "V10")["v"], "-");
    EXPECT_EQ(cell(book, s, "AB10")["v"], 0);

    const Json& total = cell(book, s, "A11");
    EXPECT_EQ(total["v"], "TEAM TOTAL");
    EXPECT_EQ(total["fill"], "ECEFF1");
    // 3 + 0 from the two player rows. The total row differs from them in leaving a zero count
    // empty, as the reception cell below shows.
    EXPECT_EQ(cell(book, s, "G11")["v"], 3);
    EXPECT_TRUE(cell(book, s, "G11")["center"]);
    EXPECT_EQ(cell(book, s, "H11"), Json::object());  // no reception: left empty
    EXPECT_EQ(cell(book, s, "V11"), Json::object());  // ratios stay empty

    // Only column A is fitted.
    EXPECT_FALSE(book["widths"][s]["A"].is_null());
    EXPECT_TRUE(book["widths"][s]["B"].is_null());
}

TEST_F(ExportServiceTest, SetsSheetAddsNotesColumnForAllSets)
{
    const Json book = readBack(ExportService::matchWorkbook(match(), AppLocale::texts()));
    const char* s = "Set Scores";
    EXPECT_EQ(cell(book, s, "A1")["fill"], "263238");
    EXPECT_EQ(cell(book, s, "B2")["v"], "A.S.D. Volley 2000");
    EXPECT_EQ(cell(book, s, "C2")["v"], "=cmd|' /C calc'!A0");
    EXPECT_EQ(cell(book, s, "C2")["t"], "s");
    EXPECT_EQ(cell(book, s, "D2")["v"], "Notes");
    // Row 1 is the title and row 2 holds the team names, so set n is in row n + 2 and the sets won
    // follow in row 6.
    EXPECT_EQ(cell(book, s, "A3")["v"], "Set 1");
    EXPECT_EQ(cell(book, s, "B4")["v"], 18);
    EXPECT_EQ(cell(book, s, "B4")["t"], "n");
    EXPECT_EQ(cell(book, s, "D4")["v"], "=1+1");
    EXPECT_EQ(cell(book, s, "D4")["t"], "s");
    // Set 1 goes to the first team at 25-20 and set 2 to the other at 18-25; the third adds
    // nothing.
    EXPECT_EQ(cell(book, s, "A6")["v"], "Sets won");
    EXPECT_EQ(cell(book, s, "B6")["v"], 1);
    EXPECT_EQ(cell(book, s, "C6")["v"], 1);
    EXPECT_EQ(cell(book, s, "C6")["fill"], "ECEFF1");
    // Here the widths of all four columns are set, unlike on the statistics sheet.
    for (const char* col : {"A", "B", "C", "D"})
        EXPECT_FALSE(book["widths"][s][col].is_null()) << col;
}

// A live match exported mid-set: the scores come from the touches, and the set in
// progress is neither won nor lost (the stored scores were last written when set 1
// was closed).
TEST_F(ExportServiceTest, ALiveMatchInProgressShowsTheScoreOfItsTouches)
{
    Match m = match();
    m.liveScouting = true;
    // Our team is the visitor, so its points belong in the right-hand column: 25 of ours against
    // 20 is shown as 20-25.
    m.myTeamIsHome = false;
    m.sets = {MatchSet{1, 20, 25, std::nullopt}, MatchSet{2, 0, 0, std::nullopt}};
    // The prepared actions include aces, a kill and a block, which would otherwise add points to
    // sets 1 and 2.
    for (auto& a : m.allActions)
        a->setId = 9;  // out of the way: the score is made of point events below
    const DateTime at = DateTime::fromParts(2025, 3, 9, 18, 20);
    const auto points = [&](int set, GenericKind kind, int count) {
        for (int i = 0; i < count; ++i)
            m.genericEvents.push_back(GenericEvent{kind, at, set, std::nullopt});
    };
    // 25-20 decides set 1 for us; 8-6 leaves set 2 open.
    points(1, GenericKind::ourPoint, 25), points(1, GenericKind::oppPoint, 20);
    points(2, GenericKind::ourPoint, 8), points(2, GenericKind::oppPoint, 6);
    const Json book = readBack(ExportService::matchWorkbook(m, AppLocale::texts()));
    // The stored 0-0 of set 2 gives way to 6-8, and only the finished set counts, for the visitors
    // on the right.
    EXPECT_EQ(cell(book, "Match Stats", "B4")["v"], "0 – 1 sets   (20-25  6-8)");
    const char* s = "Set Scores";
    EXPECT_EQ(cell(book, s, "A4")["v"], "Set 2");
    EXPECT_EQ(cell(book, s, "B4")["v"], 6);
    EXPECT_EQ(cell(book, s, "C4")["v"], 8);
    EXPECT_EQ(cell(book, s, "B5")["v"], 0);
    EXPECT_EQ(cell(book, s, "C5")["v"], 1);
}

TEST_F(ExportServiceTest, WithoutSetsAndVideoRowsMoveUpAndNoSetsSheet)
{
    Match m = match();
    m.sets.clear();
    m.videoUrl = QStringLiteral("C:\\Users\\anna\\Videos\\match.mp4");  // never leaves the device
    const Json book = readBack(ExportService::matchWorkbook(m, AppLocale::texts()));
    EXPECT_EQ(book["sheets"], Json::array({"Match Stats"}));
    const char* s = "Match Stats";
    // Without the rows for sets and video everything below moves up by two: the section bar from 7
    // to 5, the headers from 8 to 6 and the first player from 9 to 7.
    EXPECT_EQ(cell(book, s, "A5")["v"], "PLAYER STATISTICS");
    EXPECT_EQ(cell(book, s, "B6")["v"], "S#");
    EXPECT_EQ(cell(book, s, "A7")["v"], "7 =HYPERLINK(\"http://evil.example\",\"x\")");
    // Searches the whole workbook as text, so the path is caught in whichever cell it might turn
    // up.
    EXPECT_EQ(book.dump().find("anna"), std::string::npos);
}

TEST_F(ExportServiceTest, OverlongTextIsCutAndOtherLanguagesGiveValidSheets)
{
    Match m = match();
    // An Excel cell holds at most 32767 characters. The shirt number and a space come first, so
    // 40003 characters have to be cut, and the limit applies to the whole cell, not to the name
    // alone.
    m.players[1].name = QString(40000, u'x');
    for (const char* code : {"de", "ja", "pl", "tr", "fr", "es", "it"}) {
        AppLocale::adopt(QString::fromLatin1(code));
        const Json book = readBack(ExportService::matchWorkbook(m, AppLocale::texts()));
        ASSERT_EQ(book["sheets"].size(), 2u) << code;
        // The sheet's name is translated, so it is taken from the book instead of being written
        // out here.
        const std::string name = cell(book, book["sheets"][0].get<std::string>().c_str(), "A10")["v"];
        EXPECT_EQ(QString::fromStdString(name).size(), 32767) << code;
    }
}

TEST_F(ExportServiceTest, FileNameAndDialogOutcome)
{
    // A blank opponent falls back to Squadra. In the second name the accented letter and the two
    // hyphens form one run and leave one underscore, and the path dots and slashes vanish at the
    // front.
    const std::vector<std::tuple<const char*, const char*, const char*>> names = {
        {"A.S.D. Volley 2000", "  ", "Stats_A_S_D_Volley_2000_vs_Squadra.xlsx"},
        {"__Città--Nuova__", "../../etc", "Stats_Citt_Nuova_vs_etc.xlsx"},
    };
    for (const auto& [ours, theirs, expected] : names) {
        Match m;
        m.ourTeamName = QString::fromUtf8(ours);
        m.opponentName = QString::fromUtf8(theirs);
        EXPECT_EQ(ExportService::workbookFileName(m), QString::fromUtf8(expected));
    }

    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // setInstance takes ownership of the object, so this plain pointer is kept to script and
    // inspect it. It may be used only until the instance is replaced at the end.
    ScriptedFileDialogs* scripted = dialogs.get();
    FileDialogs::setInstance(std::move(dialogs));
    Match m = match();
    m.opponentName = QStringLiteral(" ");

    scripted->nextSave = {FileSaveOutcome::Status::saved, tempPath(QStringLiteral("x.xlsx"))};
    EXPECT_TRUE(ExportService::exportMatchToExcel(m));
    EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("Stats_A_S_D_Volley_2000_vs_Squadra.xlsx"));
    // An xlsx file is a zip archive, and those begin with PK.
    EXPECT_TRUE(scripted->lastBytes.startsWith("PK"));

    // A name passed by the caller is suggested as it is, in place of the one built from the teams.
    // The scripted outcome is still saved from before.
    EXPECT_TRUE(ExportService::exportMatchToExcel(m, QStringLiteral("Report_Globale_3_Partite.xlsx")));
    EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("Report_Globale_3_Partite.xlsx"));

    // Closing the dialog is an ordinary result and returns false, while a failed write throws, so
    // the caller can stay silent on the first and report the second.
    scripted->nextSave = {FileSaveOutcome::Status::dismissed, {}};
    EXPECT_FALSE(ExportService::exportMatchToExcel(m));
    scripted->nextSave = {FileSaveOutcome::Status::failed, {}};
    EXPECT_THROW(ExportService::exportMatchToExcel(m), WorkbookError);
    // Removes the scripted dialogs so that they do not outlast this test.
    FileDialogs::setInstance(nullptr);
}
