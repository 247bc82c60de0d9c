/*
 * These tests generate the roster PDF and examine it from outside, as a reader would. The bytes
 * are stored in a temporary folder, and helper tools then return page data, text, word positions
 * or a rendered picture to check. Language texts are passed to generate directly, while the export
 * through the save dialog relies on the adopted language and on a dialog instance that must be
 * installed first and removed at the end.
 */
#include "logic/roster/TeamRosterPdf.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "platform/FileDialogs.h"
#include "support/PdfTools.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

QString pageText(const QString& path, int page)
{
    // Giving the same number as first and last page limits the output to that page. The layout
    // option keeps the cells of one table row on one line, which the header check needs, and the
    // final dash sends the text to standard output.
    return pdftools::run(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), QStringLiteral("-f"),
            QString::number(page), QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-") });
}

// Squeezes runs of spaces, so a check does not depend on how columns are spaced.
QString squeezed(QString text)
{
    // Only blanks and tabs are squeezed. Line breaks stay, so text from two lines cannot run
    // together into a false match.
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    return text.replace(spaces, QStringLiteral(" "));
}

class TeamRosterPdfTest : public VkTest {
protected:
    // Holds the stored PDF for one test. The folder is deleted along with the fixture, so no path
    // into it may outlive the test.
    QTemporaryDir dir_;
};

} // namespace

TEST_F(TeamRosterPdfTest, FileNameIsTheCleanedTeamName)
{
    // Unlike the names of the workbook and JSON exports, underscores left at the ends are dropped
    // here: "../x" becomes x. A name of blanks or signs alone therefore comes out empty and takes
    // the fallback word.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        { "Under 16 · A", "VolleyKELM_Rosa_Under_16_A.pdf" },
        { "   ", "VolleyKELM_Rosa_Squadra.pdf" },
        { "!!!", "VolleyKELM_Rosa_Squadra.pdf" },
        { "", "VolleyKELM_Rosa_Squadra.pdf" },
        { "../x", "VolleyKELM_Rosa_x.pdf" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TeamRosterPdf::fileName(TeamProfile::make(QString::fromUtf8(c.name))), QString::fromLatin1(c.file))
            << c.name;
    }
}

TEST_F(TeamRosterPdfTest, EmptyTeamIsOneLandscapePageWithTheNoPlayersLine)
{
    // The team has no name either, so the page heading falls back to the plain word "Team", which
    // is checked below.
    QString error;
    const auto bytes = TeamRosterPdf::generate(TeamProfile::make(QString()), texts("en"), &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const QString path = pdftools::store(dir_, *bytes);
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
    EXPECT_EQ(info->title, QStringLiteral("Team roster"));
    EXPECT_EQ(info->author, QStringLiteral("Volley KELM"));
    // This has to stop the test on failure, because the next lines read the first entry.
    ASSERT_EQ(info->pageSizes.size(), 1u);
    // A4 on its side, in points of 1/72 inch: 297 mm / 25.4 * 72 = 841.89 wide and 210 mm / 25.4 *
    // 72 = 595.28 high.
    EXPECT_NEAR(info->pageSizes[0].width(), 841.89, 0.01);
    EXPECT_NEAR(info->pageSizes[0].height(), 595.28, 0.01);
    const QString text = squeezed(pdftools::text(path));
    // The letter-spaced caption comes back with spaces of its own.
    EXPECT_TRUE(QString(text).remove(u' ').contains(QStringLiteral("TEAMROSTER"))) << text.toStdString();
    for (const char* expected : { "Team", "0 players", "PLAYERS (0)", "No players in the roster.",
             "Volley KELM · 1/1" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Without staff the section is left out entirely, heading included.
    EXPECT_FALSE(text.contains(QStringLiteral("STAFF")));
}

TEST_F(TeamRosterPdfTest, LongRosterRepeatsTheHeaderAndNumbersEveryPageInEveryScript)
{
    QList<TeamPlayer> players;
    // Numbers run from 60 down to 1, so the rising order found in the document can only come from
    // sorting.
    for (int n = 60; n >= 1; --n) {
        TeamPlayer p;
        p.id = QStringLiteral("p%1").arg(n);
        p.number = n;
        // The first player carries Polish and Turkish letters and the team name is Japanese.
        // Finding them again in the extracted text shows that the document keeps all of these
        // scripts.
        p.firstName = n == 1 ? QStringLiteral("Łukasz") : QStringLiteral("Nome%1").arg(n);
        p.lastName = n == 1 ? QStringLiteral("Şahin") : QStringLiteral("Cognome%1").arg(n);
        p.weight = 70;
        p.height = 1.75;
        players << p;
    }
    TeamProfile team = TeamProfile::make(QStringLiteral("ファルコンズ"), players, QStringLiteral("t1"));
    team.captainId = QStringLiteral("p2");
    StaffMember coach;
    coach.id = QStringLiteral("s1");
    coach.role = QStringLiteral("Allenatore");
    coach.lastName = QStringLiteral("Bruni");
    team.staff = { coach };

    QString error;
    const auto bytes = TeamRosterPdf::generate(team, texts("en"), &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const QString path = pdftools::store(dir_, *bytes);
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info);
    // The exact page count is left open; the checks on repetition only need more than one page.
    ASSERT_GE(info->pages, 2);

    const QString first = squeezed(pageText(path, 1));
    EXPECT_TRUE(first.contains(QStringLiteral("ファルコンズ"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("60 players · 1 on staff")));
    EXPECT_TRUE(first.contains(QStringLiteral("Şahin"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Łukasz")));
    // The captain has no role, so his cell shows the dash for an empty role followed by the
    // captain's mark.
    EXPECT_TRUE(first.contains(QStringLiteral("— (C)")));
    // Every player has the same figures: 70 / 1.75² = 70 / 3.0625 = 22.86, rounded to 22.9.
    EXPECT_TRUE(first.contains(QStringLiteral("22.9")));
    // Rows by shirt number.
    EXPECT_LT(first.indexOf(QStringLiteral("Cognome2 ")), first.indexOf(QStringLiteral("Cognome3 ")));
    for (int page = 1; page <= info->pages; ++page) {
        const QString text = squeezed(pageText(path, page));
        // The last page is included, so players' rows and the staff section are expected to share
        // it.
        EXPECT_TRUE(text.contains(QStringLiteral("No. Last name First name Role"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Volley KELM · %1/%2").arg(page).arg(info->pages))) << page;
    }
    const QString last = squeezed(pageText(path, info->pages));
    EXPECT_TRUE(last.contains(QStringLiteral("STAFF (1)")));
    EXPECT_TRUE(last.contains(QStringLiteral("Bruni")));

    // Leaves a coarse picture of the first page in the screenshot folder for people to look at;
    // the test itself only asks that it was made.
    const QString png = pdftools::pagePng(path, 1, QDir(uitest::screenshotDir()).filePath(QStringLiteral("roster-pdf-1")), 60);
    EXPECT_FALSE(png.isEmpty());
}

// Lines go around the players' table as well as between its cells: the left and
// right edges of an unshaded row and the bottom of the last row are drawn.
TEST_F(TeamRosterPdfTest, ThePlayersTableHasAnOuterFrame)
{
    QList<TeamPlayer> players;
    for (int n = 1; n <= 3; ++n) {
        TeamPlayer p;
        p.id = QStringLiteral("p%1").arg(n);
        p.number = n;
        p.firstName = QStringLiteral("First%1").arg(n);
        p.lastName = QStringLiteral("Last%1").arg(n);
        players << p;
    }
    QString error;
    const auto bytes = TeamRosterPdf::generate(TeamProfile::make(QStringLiteral("Falcons"), players, QStringLiteral("t1")),
        texts("en"), &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const QString path = pdftools::store(dir_, *bytes);
    constexpr int kDpi = 288; // 4 pixels a point
    const QString png
        = pdftools::pagePng(path, 1, QDir(uitest::screenshotDir()).filePath(QStringLiteral("roster-pdf-frame")), kDpi);
    ASSERT_FALSE(png.isEmpty());
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    // The boxes of two last names, in page points, tell where the first and last rows lie, so the
    // test depends on no row height. Each of the two texts occurs once in the roster.
    QRectF first;
    QRectF last;
    for (const pdftools::Word& word : pdftools::words(path)) {
        if (word.text == QLatin1String("Last1"))
            first = word.box;
        if (word.text == QLatin1String("Last3"))
            last = word.box;
    }
    // A word that was not found leaves its box empty, and the positions worked out from it below
    // would be meaningless.
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(last.isEmpty());
    // Turns page points into pixels: 288 / 72 = 4.
    const qreal scale = kDpi / 72.0;
    const QColor border(0xCF, 0xD8, 0xDC);
    // Whether a line is drawn across the given stretch of page points, sideways or down.
    auto lineAcross = [&](QPointF from, QPointF to) {
        // About one sample per pixel along the stretch, so a thin line cannot slip between two of
        // them. A stretch of 3 points gives 12 steps and 13 samples. The lower bound of 1 in the
        // division covers a stretch shorter than a pixel, which has 0 steps.
        const int steps = int((to - from).manhattanLength() * scale);
        for (int i = 0; i <= steps; ++i) {
            const QPointF at = from + (to - from) * (qreal(i) / std::max(steps, 1));
            // The tolerance of 24 accepts a line whose colour is softened where it falls between
            // pixels.
            if (uitest::alike(page.pixelColor(QPoint(int(at.x() * scale), int(at.y() * scale))), border, 24))
                return true;
        }
        return false;
    };
    // A margin of 20 mm in points: 20 / 25.4 * 72 = 56.69. The table is expected to fill the width
    // between both margins.
    const qreal margin = 56.69;
    const qreal right = 841.89 - margin;
    const qreal rowMiddle = first.center().y(); // the first row is not shaded
    // The stretch begins 2 points outside the table and ends 1 point inside, short enough to meet
    // the outer edge but no line between cells. The next check mirrors it on the right.
    EXPECT_TRUE(lineAcross(QPointF(margin - 2, rowMiddle), QPointF(margin + 1, rowMiddle)));
    EXPECT_TRUE(lineAcross(QPointF(right - 1, rowMiddle), QPointF(right + 2, rowMiddle)));
    // Starts at the lower edge of the last row's text and goes 6 points down, where only the
    // closing line of the table can be met.
    EXPECT_TRUE(lineAcross(QPointF(last.center().x(), last.bottom()), QPointF(last.center().x(), last.bottom() + 6)));
}

TEST_F(TeamRosterPdfTest, ExportOffersTheDocumentInTheSaveDialog)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs* raw = dialogs.get();
    FileDialogs::setInstance(std::move(dialogs));
    raw->nextSave.status = FileSaveOutcome::Status::dismissed;
    // The export takes no texts, so the adopted language decides the wording of the document.
    AppLocale::adopt(QStringLiteral("it"));
    EXPECT_EQ(TeamRosterPdf::exportAndShare(TeamProfile::make(QStringLiteral("Falchi"))).status,
        FileSaveOutcome::Status::dismissed);
    EXPECT_EQ(raw->lastSuggestedName, QStringLiteral("VolleyKELM_Rosa_Falchi.pdf"));
    EXPECT_TRUE(raw->lastBytes.startsWith("%PDF"));
    // This fixture has no TearDown of its own, so the test itself must remove the global dialogs.
    // The checks above do not stop the test when they fail, so this line is still reached.
    FileDialogs::setInstance(nullptr);
}
