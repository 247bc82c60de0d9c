/*
 * The tests cover a team leaving the program as an Excel workbook or a JSON file, and coming back
 * from JSON. One sample team feeds most of them: workbook bytes are written to a temporary file,
 * read back as JSON and checked cell by cell, while JSON bytes are parsed again and compared with
 * the team. Exports and imports run against scripted dialogs that record what they were offered.
 * The adopted language and the installed dialogs are global state, so the fixture sets Italian
 * before each test and removes the dialogs afterwards.
 */
#include "logic/roster/TeamExportService.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/exports/XlsxBook.h"
#include "support/TestEnvironment.h"
#include "support/XlsxReadBack.h"

#include <QFile>

namespace {

TeamPlayer player(const char* id, int number, const QString& first, const QString& last)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = first;
    p.lastName = last;
    return p;
}

// All members share one first name, so the staff checks tell them apart by last name alone.
StaffMember staff(const char* id, const char* role, const char* last)
{
    StaffMember m;
    m.id = QString::fromLatin1(id);
    m.role = QString::fromUtf8(role);
    m.lastName = QString::fromUtf8(last);
    m.firstName = QStringLiteral("Nome");
    return m;
}

// A team whose cells cover every kind: numbers, decimals, dates, the captain,
// a certificate, a hostile formula and a player without contacts.
TeamProfile falcons()
{
    // Anna is the filled-in player: the checks on row 5 of the roster sheet all read her values.
    TeamPlayer anna = player("p7", 7, QStringLiteral("Anna"), QStringLiteral("Rossi"));
    anna.roles = { QStringLiteral("Banda"), QStringLiteral("Opposto") };
    anna.weight = 70;
    anna.height = 1.85;
    anna.jump = 52.5;
    anna.email = QStringLiteral("anna@club.it");
    anna.birthDate = DateTime::fromParts(2008, 3, 14);
    anna.medCertB64 = QStringLiteral("JVBERi0=");
    anna.medCertExpiry = DateTime::fromParts(2026, 9, 30);
    anna.size = QStringLiteral("M");
    anna.note = QStringLiteral("Left-handed");
    // A name starting with an equals sign must reach the sheet as text. It is 37 characters long,
    // so it also pushes its column to the width cap.
    TeamPlayer evil = player("p3", 3, QStringLiteral("=HYPERLINK(\"http://evil.example\",\"x\")"), QStringLiteral("Neri"));
    evil.phone = QStringLiteral("+39 333 1234567");
    evil.weight = 80;
    // The height is present but zero, so a body mass index of 80 / 0² cannot be worked out and its
    // cell has to stay empty.
    evil.height = 0;
    TeamPlayer quiet = player("p12", 12, QStringLiteral("Lia"), QStringLiteral("Verdi"));
    // Players are stored as 12, 7, 3. The sheets must sort them by number, while the JSON file has
    // to keep this stored order to compare equal after reading.
    TeamProfile team = TeamProfile::make(QStringLiteral("Under 16 · A"), { quiet, anna, evil }, QStringLiteral("t1"));
    team.captainId = QStringLiteral("p7");
    // The order is mixed on purpose: Beta stands before Aaa under the same role, so a sort by last
    // name would show up as a failure.
    team.staff = { staff("s1", "Scoutman", "Zeta"), staff("s2", "Dirigente", "Alfa"), staff("s3", "Allenatore", "Beta"),
        staff("s4", "Magazziniere volante", "Gamma"), staff("s5", "Allenatore", "Aaa") };
    return team;
}

class TeamExportServiceTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // Exports take no language argument, and the workbook tests use the adopted texts, so
        // Italian must be in place before the test body runs.
        AppLocale::adopt(QStringLiteral("it"));
    }

    void TearDown() override
    {
        // The dialogs are global, so without this the next test would meet answers scripted here.
        // The pointer from installDialogs must not be used after this call.
        FileDialogs::setInstance(nullptr);
        VkTest::TearDown();
    }

    // Each call uses the same temporary file name, so a later workbook takes the place of an
    // earlier one; checks work on the returned JSON and not on the file. If reading fails, the
    // reader's own error text appears in the test report.
    Json readBack(const QByteArray& bytes)
    {
        QString error;
        const Json book = xlsxtools::readBack(bytes, tempPath(QStringLiteral("team.xlsx")), &error);
        EXPECT_FALSE(book.is_null()) << error.toStdString();
        return book;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The local QFile is flushed and closed when the function returns, so a caller can open
        // the path at once.
        const QString path = tempPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    ScriptedFileDialogs* installDialogs()
    {
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It
        // lets a test script answers and read what was recorded while the instance stays
        // installed.
        ScriptedFileDialogs* raw = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
        return raw;
    }
};

// Gives a cell as text whatever its type: strings come back bare and numbers as JSON writes them,
// so a numeric 3 and a text "3" look alike. Checks that care about the type read "t" as well. The
// marker for a cell without a value differs from an empty string.
std::string value(const Json& book, const char* sheet, const char* at)
{
    const Json& c = xlsxtools::cell(book, sheet, at);
    if (!c.contains("v"))
        return "<no cell>";
    const Json& v = c["v"];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

} // namespace

TEST_F(TeamExportServiceTest, FileNamesKeepLettersDigitsAndUnderscores)
{
    // A run of other characters becomes one underscore, so " · " between 16 and A gives a single
    // one. Only unaccented letters count, which is why the last letter of Città is replaced.
    // Underscores collapse too, as a__b shows, but are not trimmed at the ends. The fallback word
    // is for an empty name only: three blanks give "_".
    const struct {
        const char* name;
        const char* slug;
    } cases[] = {
        { "Under 16 · A", "Under_16_A" },
        { "", "Squadra" },
        { "   ", "_" },
        { "Città", "Citt_" },
        { "a__b", "a_b" },
        { "../../etc/passwd", "_etc_passwd" },
        { "_Falcons_", "_Falcons_" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamExportService::slug(QString::fromUtf8(c.name)), QString::fromLatin1(c.slug)) << c.name;
    TeamProfile team = falcons();
    EXPECT_EQ(TeamExportService::workbookFileName(team), QStringLiteral("VolleyKELM_Under_16_A.xlsx"));
    // The label does not stand in for a missing team name: the file name goes straight to the
    // fallback word.
    team.teamName.clear();
    team.label = QStringLiteral("Label only");
    EXPECT_EQ(TeamExportService::teamFileName(team), QStringLiteral("VolleyKELM_Squadra.json"));
}

TEST_F(TeamExportServiceTest, RosterSheetHasTitleHeaderStyleTypedCellsAndWidths)
{
    const Json book = readBack(TeamExportService::workbook(falcons(), AppLocale::texts()));
    EXPECT_EQ(book["sheets"], Json::array({ "Rosa", "Contatti", "Staff" }));
    const char* s = "Rosa";
    EXPECT_EQ(value(book, s, "A1"), "Squadra: Under 16 · A");
    // Row 2 stays blank between title and header, so the header is in row 3 and data starts in row
    // 4 on this sheet.
    EXPECT_TRUE(xlsxtools::cell(book, s, "A2").empty());
    const Json& header = xlsxtools::cell(book, s, "A3");
    EXPECT_EQ(header["v"], "N°");
    EXPECT_EQ(header["fill"], "263238");
    EXPECT_EQ(header["font"], "FFFFFF");
    EXPECT_TRUE(header["bold"]);
    EXPECT_TRUE(header["center"]);
    EXPECT_EQ(value(book, s, "P3"), "Note");
    // The header style must not run on into the data rows.
    EXPECT_FALSE(xlsxtools::cell(book, s, "A4")["bold"]);

    // Rows by shirt number: 3, 7, 12.
    EXPECT_EQ(value(book, s, "A4"), "3");
    // The type "n" proves a real number, which a spreadsheet can sort and add up; value alone
    // would accept text too.
    EXPECT_EQ(xlsxtools::cell(book, s, "A4")["t"], "n");
    EXPECT_EQ(value(book, s, "A5"), "7");
    EXPECT_EQ(value(book, s, "A6"), "12");
    // A formula typed as a name stays text.
    EXPECT_EQ(value(book, s, "B4"), "=HYPERLINK(\"http://evil.example\",\"x\")");
    EXPECT_EQ(xlsxtools::cell(book, s, "B4")["t"], "s");

    EXPECT_EQ(value(book, s, "D5"), "Banda, Opposto");
    EXPECT_EQ(value(book, s, "E5"), "anna@club.it");
    // The expected text comes from the same label helper, so this checks which date and language
    // the cell uses, not how a date is spelled.
    EXPECT_EQ(value(book, s, "G5"), TeamLabels::teamDateText(DateTime::fromParts(2008, 3, 14), QStringLiteral("it")).toStdString());
    EXPECT_EQ(xlsxtools::cell(book, s, "H5")["v"], 70);
    EXPECT_EQ(xlsxtools::cell(book, s, "H5")["t"], "n");
    EXPECT_EQ(xlsxtools::cell(book, s, "I5")["v"], 1.85);
    // Worked out from weight and height: 70 / 1.85² = 70 / 3.4225 = 20.45, shown with one decimal
    // as 20.5.
    EXPECT_EQ(value(book, s, "K5"), "20.5");
    EXPECT_EQ(value(book, s, "L5"), "Sì");
    EXPECT_EQ(value(book, s, "N5"), "Sì");
    EXPECT_EQ(value(book, s, "O5"), "M");
    EXPECT_EQ(value(book, s, "P5"), "Left-handed");

    // Weight and zero height: no BMI; no captain mark; no certificate.
    EXPECT_EQ(xlsxtools::cell(book, s, "H4")["v"], 80);
    EXPECT_TRUE(xlsxtools::cell(book, s, "K4").empty());
    // The two yes/no columns differ: a player who is not captain gets no cell at all, while a
    // missing certificate is written out as "No".
    EXPECT_TRUE(xlsxtools::cell(book, s, "L4").empty());
    EXPECT_EQ(value(book, s, "N4"), "No");
    // A player without figures leaves their cells unwritten.
    EXPECT_TRUE(xlsxtools::cell(book, s, "H6").empty());
    EXPECT_TRUE(xlsxtools::cell(book, s, "E6").empty());

    const Json& widths = book["widths"][s];
    // A width is the longest text of the column plus 2.5, kept between 6 and 34. "N°" gives 2 +
    // 2.5 = 4.5 and is raised to 6; the 37-character formula gives 39.5 and is cut to 34. The
    // title in A1 has 21 characters and would ask for 23.5, so it is evidently left out of the
    // count.
    const struct {
        const char* col;
        double width;
    } expected[] = {
        { "A", 6 },                 // "N°" is short: the minimum
        { "B", 34 },                // the long formula is capped
        { "D", 14 + 2.5 },          // "Banda, Opposto"
        { "H", 9 + 2.5 },           // "Peso (kg)" is longer than "70.0"
        { "M", 20 + 2.5 },          // "Scadenza certificato"
        { "P", 11 + 2.5 },          // "Left-handed"
    };
    // Expected widths go through storedWidth first, so that both sides are compared in the form
    // the file holds.
    for (const auto& e : expected)
        EXPECT_DOUBLE_EQ(widths[e.col].get<double>(), xlsxtools::storedWidth(e.width)) << e.col;
}

TEST_F(TeamExportServiceTest, ContactsAndStaffSheets)
{
    // Not const, since the same variable takes a second workbook further down.
    Json book = readBack(TeamExportService::workbook(falcons(), AppLocale::texts()));
    const char* c = "Contatti";
    EXPECT_EQ(value(book, c, "A1"), "Contatti: Under 16 · A");
    EXPECT_EQ(value(book, c, "E3"), "Telefono");
    EXPECT_EQ(value(book, c, "F3"), "Email");
    // Only players with a phone or an e-mail, by number; phone before e-mail.
    EXPECT_EQ(value(book, c, "A4"), "3");
    EXPECT_EQ(value(book, c, "E4"), "+39 333 1234567");
    EXPECT_EQ(value(book, c, "A5"), "7");
    EXPECT_EQ(value(book, c, "F5"), "anna@club.it");
    // Lia has neither phone nor e-mail, so the list ends after two rows.
    EXPECT_TRUE(xlsxtools::cell(book, c, "A6").empty());

    // Staff by role rank, stored order kept for equal ranks, a typed role last.
    const char* s = "Staff";
    EXPECT_EQ(value(book, s, "A1"), "Staff: Under 16 · A");
    EXPECT_EQ(value(book, s, "A3"), "Ruolo");
    // Stored as Zeta, Alfa, Beta, Gamma, Aaa. Gamma has a role that is no built-in one and goes
    // last, and Beta stays ahead of Aaa because equal ranks are not sorted further.
    std::vector<std::string> lastNames;
    for (const char* at : { "C4", "C5", "C6", "C7", "C8" })
        lastNames.push_back(value(book, s, at));
    EXPECT_EQ(lastNames, (std::vector<std::string> { "Alfa", "Beta", "Aaa", "Zeta", "Gamma" }));
    EXPECT_EQ(value(book, s, "A8"), "Magazziniere volante");

    // Nobody reachable, no staff: the message in A4 and two sheets only.
    TeamProfile quiet = falcons();
    for (TeamPlayer& p : quiet.players) {
        p.email.reset();
        // A phone of blanks counts as no phone. Giving it to every player also overwrites the one
        // real number in the sample team.
        p.phone = QStringLiteral("   ");
    }
    quiet.staff.clear();
    book = readBack(TeamExportService::workbook(quiet, AppLocale::texts()));
    EXPECT_EQ(book["sheets"], Json::array({ "Rosa", "Contatti" }));
    EXPECT_EQ(value(book, c, "A4"), "Nessun contatto inserito. Aggiungili in Panoramica Squadra.");
}

TEST_F(TeamExportServiceTest, EveryLanguageGivesValidSheetNames)
{
    for (const char* code : { "de", "en", "es", "fr", "it", "ja", "pl", "tr" }) {
        // The language has to be adopted before texts() is called in the next line. SetUp returns
        // to Italian for the next test.
        AppLocale::adopt(QString::fromLatin1(code));
        const Json book = readBack(TeamExportService::workbook(falcons(), AppLocale::texts()));
        ASSERT_EQ(book["sheets"].size(), 3u) << code;
        for (const Json& name : book["sheets"]) {
            // Excel allows at most 31 characters in a sheet name. The name is turned into a
            // QString before counting, since its UTF-8 bytes would count a Japanese character
            // three times.
            EXPECT_LE(QString::fromStdString(name.get<std::string>()).size(), 31) << code;
            EXPECT_EQ(value(book, name.get<std::string>().c_str(), "A3").empty(), false) << code;
        }
    }
}

TEST_F(TeamExportServiceTest, SheetNamesAreMadeValidAndUnique)
{
    XlsxBook book;
    // The rows share one book, so their order matters: a name can clash only with those added
    // above it. Case is ignored in a clash, hence "rosa (2)". Forbidden characters become blanks,
    // and a name with nothing else in it takes the fallback. The long name is cut to 31 characters
    // and loses its trailing blank; its repeat keeps 27 characters, leaving room for the four of "
    // (2)".
    const struct {
        const char* wanted;
        const char* name;
    } cases[] = {
        { "Rosa", "Rosa" },
        { "rosa", "rosa (2)" },
        { "a[b]c:d*e?f/g\\h", "a b c d e f g h" },
        { "'quoted'", "quoted" },
        { "[]:*?", "Fallback" },
        { "A name that is far longer than thirty-one characters", "A name that is far longer than" },
        { "A name that is far longer than thirty-one characters", "A name that is far longer t (2)" },
    };
    for (const auto& c : cases) {
        ASSERT_NE(book.addSheet(QString::fromLatin1(c.wanted), QStringLiteral("Fallback")), nullptr);
        EXPECT_EQ(book.sheetNames().last(), QString::fromLatin1(c.name)) << c.wanted;
    }
    const Json read = readBack(book.finish());
    // Reading the finished file back shows that every sheet survived under its own name.
    EXPECT_EQ(read["sheets"].size(), std::size(cases));
}

TEST_F(TeamExportServiceTest, TeamFileRoundTripsWithTwoSpaceIndentAndNoByteOrderMark)
{
    const TeamProfile team = falcons();
    const QByteArray bytes = TeamExportService::teamFileBytes(team);
    // The literal holds the dot of the team name as UTF-8, so the export must write it directly
    // and not as an escape sequence. It also fixes the key order at the start of the file.
    EXPECT_TRUE(bytes.startsWith("{\n  \"id\": \"t1\",\n  \"teamName\": \"Under 16 · A\""));
    EXPECT_TRUE(bytes.contains("\n    {\n      \"id\": \"p12\""));
    EXPECT_EQ(TeamExportService::readTeamFile(bytes), team);
    // A byte-order mark in front, as some editors save, is accepted.
    EXPECT_EQ(TeamExportService::readTeamFile(QByteArray("\xEF\xBB\xBF") + bytes), team);
    // An empty object is a nameless team without players.
    const TeamProfile empty = TeamExportService::readTeamFile("{}");
    EXPECT_TRUE(empty.teamName.isEmpty());
    EXPECT_TRUE(empty.players.isEmpty());
    // A file without an id still yields a team that has one.
    EXPECT_FALSE(empty.id.isEmpty());
}

TEST_F(TeamExportServiceTest, HostileOrBrokenFilesAreRefused)
{
    // The 40 opening and 40 closing brackets balance, so this is well-formed JSON and not merely a
    // cut-off text.
    const QByteArray deep = QByteArray("{\"players\":") + QByteArray(40, '[') + QByteArray(40, ']') + "}";
    // Missing keys are accepted, as the empty object in the test above shows, but a present value
    // of the wrong type is not: the text "7" is not converted to a number. In the broken UTF-8
    // case, byte C3 announces a second byte of a character, and 28 is an ordinary bracket. The
    // last case is one byte over the limit.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "a list", "[{\"teamName\":\"x\"}]" },
        { "plain text", "Just some notes" },
        { "a number as text", "{\"players\":[{\"id\":\"a\",\"number\":\"7\"}]}" },
        { "a player that is not an object", "{\"players\":[7]}" },
        { "broken UTF-8", "{\"teamName\":\"\xC3\x28\"}" },
        { "truncated", "{\"teamName\":\"Falcons\",\"players\":[{\"id\":" },
        { "nested too deep", deep },
        { "larger than the limit", QByteArray(TeamExportService::kMaxFileBytes + 1, ' ') },
    };
    for (const auto& c : cases)
        EXPECT_THROW(TeamExportService::readTeamFile(c.bytes), TeamFileError) << c.what;
}

TEST_F(TeamExportServiceTest, ExportsGoThroughTheSaveDialogAndReportItsOutcome)
{
    ScriptedFileDialogs* dialogs = installDialogs();
    // The scripted dialog answers with this status and writes down the suggested name and the
    // bytes it was given.
    dialogs->nextSave.status = FileSaveOutcome::Status::saved;
    const TeamProfile team = falcons();
    EXPECT_TRUE(TeamExportService::exportJson(team).saved());
    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM_Under_16_A.json"));
    EXPECT_EQ(dialogs->lastBytes, TeamExportService::teamFileBytes(team));

    // Dismissing is an outcome and not an error: it is passed on to the caller as it is, with the
    // workbook already built and offered.
    dialogs->nextSave.status = FileSaveOutcome::Status::dismissed;
    EXPECT_EQ(TeamExportService::exportExcel(team).status, FileSaveOutcome::Status::dismissed);
    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM_Under_16_A.xlsx"));
    // A workbook is a ZIP package, and those begin with the letters PK.
    EXPECT_TRUE(dialogs->lastBytes.startsWith("PK"));
}

TEST_F(TeamExportServiceTest, ImportReadsThePickedFileWithinTheLimit)
{
    ScriptedFileDialogs* dialogs = installDialogs();
    // No file has been scripted yet, which stands for a user who picks nothing: the result is
    // empty and no exception is thrown.
    EXPECT_FALSE(TeamExportService::importJson());
    EXPECT_EQ(dialogs->lastFilter, QStringLiteral("JSON (*.json)"));

    // A picked file of zero bytes also ends in an empty result, whereas the oversized and the
    // absent file below raise TeamFileError.
    dialogs->nextOpen = writeFile(QStringLiteral("empty.json"), {});
    EXPECT_FALSE(TeamExportService::importJson());

    dialogs->nextOpen = writeFile(QStringLiteral("team.json"), TeamExportService::teamFileBytes(falcons()));
    const auto team = TeamExportService::importJson();
    ASSERT_TRUE(team);
    EXPECT_EQ(*team, falcons());

    // A huge file is refused before it is read (a sparse file costs no disk).
    const QString huge = tempPath(QStringLiteral("huge.json"));
    {
        // The inner block closes the file before the import opens it. Its size is one byte over
        // the limit, the smallest that must be refused.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TeamExportService::kMaxFileBytes + 1));
    }
    dialogs->nextOpen = huge;
    EXPECT_THROW(TeamExportService::importJson(), TeamFileError);
    // Nothing is ever written to this path, so opening it has to fail.
    dialogs->nextOpen = tempPath(QStringLiteral("missing.json"));
    EXPECT_THROW(TeamExportService::importJson(), TeamFileError);
}
