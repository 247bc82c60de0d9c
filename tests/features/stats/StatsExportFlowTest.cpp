/*
 * Drives the export menu of the statistics screen with real mouse clicks and checks what comes
 * out: a choice sheet, a preview page, or bytes handed to a file dialog. The fixture replaces the
 * platform's file dialogs with a scripted one, so a test sets nextSave before it exports and reads
 * lastSuggestedName and lastBytes afterwards. The helpers chain: clickExport gives the open sheet,
 * and choose clicks one of its entries and gives the sheet that follows. The workbook hook and the
 * dialog instance are shared by the whole process, so set-up and tear-down both reset them.
 */
#include "features/stats/StatsExportFlow.h"

#include "app/InitServices.h"
#include "features/stats/GlobalStatsScreen.h"
#include "features/stats/StatsExportIcons.h"
#include "widgets/ChoiceSheet.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanel.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "l10n/AppLocale.h"
#include "logic/exports/ExportService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "platform/FileDialogs.h"
#include "support/PdfTools.h"
#include "support/UiTestHelper.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/StatsImagePreview.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class StatsExportFlowTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A hook left over from elsewhere would add a third entry to the sheet and break the lists
        // compared below.
        StatsExportFlow::setWorkbookExport(nullptr);
        auto scripted = std::make_unique<ScriptedFileDialogs>();
        // The plain pointer is taken before the move, because setInstance receives the ownership.
        // It can be used only until TearDown replaces the instance.
        dialogs = scripted.get();
        FileDialogs::setInstance(std::move(scripted));
        match = std::make_shared<Match>(statsfixture::match());
    }

    void TearDown() override
    {
        // The window goes first, so the screen and its export flow are destroyed while the dialogs
        // and the store still exist.
        navigator.reset();
        StatsExportFlow::setWorkbookExport(nullptr);
        FileDialogs::setInstance(nullptr);
        StoreTest::TearDown();
    }

    // The statistics screen as the root page of a window, as the application shows it.
    StatsTableScreen* open(const QString& language = QStringLiteral("en"), QSize size = { 1280, 800 })
    {
        navigator = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator.get(), language);
        // Two settings are needed: the context language serves texts looked up through a widget,
        // the adopted one serves AppLocale::texts(), which gets no widget.
        AppLocale::adopt(language);
        NoticeHost* notices = NoticeHost::install(navigator.get());
        // The signal can also arrive when no notice is current, hence the null check. With the
        // host as context object the connection ends together with it.
        QObject::connect(notices, &NoticeHost::currentChanged, notices, [this, notices] {
            if (notices->current())
                shown << notices->current()->text();
        });
        screen = new StatsTableScreen(match, {}, navigator.get());
        AnalysisPanelHost::install(screen, match);
        navigator->setRoot(screen);
        navigator->resize(size);
        navigator->show();
        uitest::processEvents();
        return screen;
    }

    // Gives the sheet the flow has open once the click's events have run, or null when it has
    // none.
    ChoiceSheet* clickExport()
    {
        QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
        uitest::processEvents();
        return screen->exportFlow()->sheet();
    }

    // Compares object names instead of visible texts, so an expected list holds in any language
    // and also fixes the order.
    static QStringList entryNames(const ChoiceSheet* sheet)
    {
        QStringList out;
        for (int i = 0; i < sheet->entryCount(); ++i)
            out << sheet->entry(i)->objectName();
        return out;
    }

    // Finds the entry by object name, clicks it and returns the sheet that is open afterwards: the
    // next question, or null when the click ended the questions. The sheet passed in is
    // dereferenced, so it must not be null. An unknown name fails the test and gives null.
    ChoiceSheet* choose(ChoiceSheet* sheet, const QString& entryName)
    {
        for (int i = 0; i < sheet->entryCount(); ++i) {
            if (sheet->entry(i)->objectName() == entryName) {
                QTest::mouseClick(sheet->entry(i), Qt::LeftButton);
                uitest::processEvents();
                // The pointer is looked at again after the click because the screen may have been
                // deleted while events ran.
                return screen ? screen->exportFlow()->sheet() : nullptr;
            }
        }
        ADD_FAILURE() << "no entry " << entryName.toStdString();
        return nullptr;
    }

    // Null when the top page is of another type, so checking the result also proves that the
    // preview was pushed.
    StatsImagePreview* preview() const { return qobject_cast<StatsImagePreview*>(navigator->top()); }

    ScriptedFileDialogs* dialogs = nullptr;
    std::shared_ptr<Match> match;
    std::unique_ptr<PageNavigator> navigator;
    // Turns null by itself when the screen is deleted, which the progress dialog test relies on.
    QPointer<StatsTableScreen> screen;
    QTemporaryDir dir;
    QStringList shown; // every notice of the window, in order
};

TEST_F(StatsExportFlowTest, ExportButtonOffersTheFormatsInOrder)
{
    open();
    ChoiceSheet* sheet = clickExport();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(entryNames(sheet), (QStringList { "statsExportPdf", "statsExportImage" }));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("choiceHeading"))->text(), QStringLiteral("Export"));
    // After a rejection the flow must forget its sheet, otherwise the next click on the button
    // could not be told from the old question.
    sheet->reject();
    uitest::processEvents();
    EXPECT_FALSE(screen->exportFlow()->sheet());

    // With a workbook export in the application, its entry comes first.
    StatsTableScreen* asked = nullptr;
    // The hook refers to a local variable, so it must not run once the test body has ended.
    // TearDown removes it.
    StatsExportFlow::setWorkbookExport([&asked](StatsTableScreen& s) { asked = &s; });
    sheet = clickExport();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(entryNames(sheet), (QStringList { "statsExportWorkbook", "statsExportPdf", "statsExportImage" }));
    EXPECT_EQ(sheet->entry(0)->text(), QStringLiteral("Export to Excel"));
    choose(sheet, QStringLiteral("statsExportWorkbook"));
    EXPECT_EQ(asked, screen.data());
}

// Follows the questions in turn, first scope and then extras, and cancels once in between to show
// that a closed question pushes no page.
TEST_F(StatsExportFlowTest, ImageAsksScopeAndExtrasThenOpensThePreview)
{
    open();
    ChoiceSheet* scopes = choose(clickExport(), QStringLiteral("statsExportImage"));
    ASSERT_TRUE(scopes);
    // Set 3 has no actions: not offered.
    EXPECT_EQ(entryNames(scopes), (QStringList { "imageScopeMatch", "imageScopeSet1", "imageScopeSet2" }));
    EXPECT_EQ(scopes->findChild<QLabel*>(QStringLiteral("choiceLine"))->text(),
        QStringLiteral("Choose what to generate as an image."));

    ChoiceSheet* extras = choose(scopes, QStringLiteral("imageScopeSet2"));
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->findChild<QLabel*>(QStringLiteral("choiceHeading"))->text(), QStringLiteral("Set 2"));
    EXPECT_EQ(extras->entry(1)->accessibleDescription(), AppLocale::textsOf(screen).statsWithExtrasSetHint());

    // Closing the question cancels.
    extras->reject();
    uitest::processEvents();
    // Depth 0 means that only the root page is there.
    EXPECT_EQ(navigator->depth(), 0);

    extras = choose(choose(clickExport(), QStringLiteral("statsExportImage")), QStringLiteral("imageScopeSet2"));
    ASSERT_TRUE(extras);
    choose(extras, QStringLiteral("imageWithExtras"));
    StatsImagePreview* page = preview();
    ASSERT_TRUE(page);
    // The name ends with the scope and then the extras: Set 2 with extras gives _Set2_Data, while
    // the whole match as table only gives _Total further down.
    EXPECT_EQ(page->suggestedFileName(), QStringLiteral("VolleyKELM_Volley_KELM_Olimpia_Set2_Data.png"));
    EXPECT_EQ(page->title(), QStringLiteral("Volley KELM vs Olimpia — Set 2"));
    EXPECT_EQ(page->content().size().width(), 1277);
    // Fitted to the window's width at the start.
    EXPECT_TRUE(page->fitted());
    // Of the window's 1280 pixels 48 stay free, so the picture, 1277 wide, is scaled by 1232 /
    // 1277, about 0.965.
    EXPECT_NEAR(page->zoom(), (1280.0 - 48) / 1277, 1e-6);
    const QString shot = QDir(uitest::screenshotDir()).filePath(QStringLiteral("stats-image-preview-en.png"));
    ASSERT_TRUE(uitest::renderToPng(navigator.get(), shot));
    // The picture's white block inside the dark body, its title in dark ink.
    const QImage picture(shot);
    // The screenshot shows the whole window, so points inside the viewer have to be converted to
    // window coordinates before their pixels are read. The second point, only 8 from the viewer's
    // left edge, lies in the margin beside the picture.
    const QPoint inside = page->viewer()->mapTo(navigator.get(), QPoint(640, 30));
    EXPECT_EQ(picture.pixelColor(inside), QColor(Qt::white));
    EXPECT_LT(picture.pixelColor(page->viewer()->mapTo(navigator.get(), QPoint(8, 300))).lightness(), 80);

    // The preview covers the statistics screen; it has to go before the export button can be
    // clicked again.
    navigator->pop();
    uitest::processEvents();
    extras = choose(choose(clickExport(), QStringLiteral("statsExportImage")), QStringLiteral("imageScopeMatch"));
    EXPECT_EQ(extras->entry(1)->accessibleDescription(), AppLocale::textsOf(screen).statsWithExtrasTotalHint());
    choose(extras, QStringLiteral("imageTableOnly"));
    ASSERT_TRUE(preview());
    EXPECT_EQ(preview()->suggestedFileName(), QStringLiteral("VolleyKELM_Volley_KELM_Olimpia_Total.png"));
}

TEST_F(StatsExportFlowTest, PdfIsSavedThroughTheDialogAndCancelSaysNothing)
{
    open(QStringLiteral("pl"));
    // The default outcome must raise no notice. The PDF is built and handed over all the same,
    // which is why its bytes can be checked.
    dialogs->nextSave = {};
    choose(clickExport(), QStringLiteral("statsExportPdf"));
    EXPECT_FALSE(screen->exportFlow()->progressDialog());
    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM_Volley_KELM_Olimpia_Pe_ny.pdf"));
    ASSERT_TRUE(dialogs->lastBytes.startsWith("%PDF-"));
    EXPECT_TRUE(shown.isEmpty());
    const auto info = pdftools::info(pdftools::store(dir, dialogs->lastBytes));
    ASSERT_TRUE(info);
    // One page for each section: set 1, set 2 and the whole match. The combined statistics, with a
    // single section, give one page.
    EXPECT_EQ(info->pages, 3);

    const AppLocalizations& pl = lookupAppLocalizations(QStringLiteral("pl"));
    dialogs->nextSave = { FileSaveOutcome::Status::saved, dir.filePath(QStringLiteral("a.pdf")) };
    // Calls the export directly, without the sheet. Each call takes the outcome set just before
    // it, so the order of these lines matters.
    screen->exportFlow()->exportPdf();
    dialogs->nextSave = { FileSaveOutcome::Status::failed, QStringLiteral("/ro/a.pdf"), QStringLiteral("Permission denied") };
    screen->exportFlow()->exportPdf();
    // A notice is recorded only when it becomes current. Hiding the first one lets the second, for
    // the failed save, have its turn.
    NoticeHost::of(navigator.get())->hideCurrent();
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() >= 2; }, 5000));
    EXPECT_EQ(shown,
        (QStringList { pl.statsPdfExported(), pl.statsPdfExportFailed(QStringLiteral("Permission denied")) }));
}

TEST_F(StatsExportFlowTest, TheProgressDialogClosesEvenWhenTheScreenGoesAwayMeanwhile)
{
    open();
    dialogs->nextSave = { FileSaveOutcome::Status::saved, dir.filePath(QStringLiteral("a.pdf")) };
    StatsTableScreen* doomed = screen;
    // A zero timer fires as soon as events are processed, which happens inside exportPdf, so the
    // screen is deleted in the middle of the export.
    QTimer::singleShot(0, doomed, [doomed] { delete doomed; });
    doomed->exportFlow()->exportPdf();
    // Checked before any further event processing, so a null pointer here proves that the deletion
    // happened during the call.
    EXPECT_FALSE(screen);
    uitest::processEvents();
    // With the screen gone, a dialog left behind could only be found under the window.
    for (QDialog* dialog : navigator->findChildren<QDialog*>())
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    EXPECT_TRUE(dialogs->lastBytes.startsWith("%PDF-"));
    EXPECT_EQ(shown, QStringList { AppLocale::texts().statsPdfExported() });
}

TEST_F(StatsExportFlowTest, CombinedStatisticsExportTheWholeMatchAtOnce)
{
    navigator = std::make_unique<PageNavigator>();
    AppLocale::setContextLanguage(navigator.get(), QStringLiteral("it"));
    NoticeHost::install(navigator.get());
    // The third match is empty but still counts, as matchCount and the file name with 3 show.
    std::vector<Match> matches { statsfixture::match(), statsfixture::match(), Match {} };
    auto* global = new GlobalStatsScreen(matches, 7, navigator.get());
    navigator->setRoot(global);
    navigator->resize(1280, 800);
    navigator->show();
    uitest::processEvents();
    // Pointing the fixture at the inner table lets clickExport and choose work on it unchanged.
    screen = global->table();

    EXPECT_EQ(screen->titleLabel()->text(), AppLocale::textsOf(global).archGlobalReportTitle());
    EXPECT_EQ(screen->options().matchCount, 3);
    EXPECT_EQ(screen->options().setCount, 6);
    EXPECT_EQ(screen->options().excelFileName, QStringLiteral("Report_Globale_3_Partite.xlsx"));
    ASSERT_EQ(screen->figures().sections.size(), 1u);
    EXPECT_TRUE(screen->figures().sections[0].isWholeMatch());

    // No set has actions: no questions, the whole match with the panel.
    choose(clickExport(), QStringLiteral("statsExportImage"));
    ASSERT_TRUE(preview());
    EXPECT_TRUE(preview()->suggestedFileName().startsWith(QStringLiteral("VolleyKELM_TOTALE_3_PARTITE_")));
    navigator->pop();

    dialogs->nextSave = {};
    choose(clickExport(), QStringLiteral("statsExportPdf"));
    EXPECT_EQ(pdftools::info(pdftools::store(dir, dialogs->lastBytes))->pages, 1);
}

TEST_F(StatsExportFlowTest, TargetsEditedInCombinedStatisticsSurviveARebuild)
{
    navigator = std::make_unique<PageNavigator>();
    AppLocale::setContextLanguage(navigator.get(), QStringLiteral("en"));
    NoticeHost::install(navigator.get());
    auto* global = new GlobalStatsScreen({ statsfixture::match() }, std::nullopt, navigator.get());
    navigator->setRoot(global);
    navigator->resize(1280, 800);
    navigator->show();
    uitest::processEvents();

    auto* panelHost = global->table()->findChild<AnalysisPanelHost*>();
    ASSERT_TRUE(panelHost);
    MatchObjectives targets;
    targets.attackEffMin = 61;
    const ObjectivesEdit::Outcome outcome = panelHost->applyObjectives(targets, false);
    EXPECT_TRUE(outcome.applied);
    EXPECT_FALSE(outcome.matchSave); // never stored

    // Resizing and rebuilding give the screen several chances to build its panels again. The
    // edited target has to come back from the combined match each time, as nothing was stored.
    navigator->resize(900, 700);
    uitest::processEvents();
    global->table()->rebuild();
    navigator->resize(1300, 820);
    uitest::processEvents();
    ASSERT_TRUE(global->combined().objectives);
    EXPECT_EQ(global->combined().objectives->attackEffMin, 61);
    for (AnalysisPanel* panel : panelHost->panels())
        EXPECT_EQ(panel->renderer().objectives().attackEffMin, 61);
}

} // namespace

TEST_F(StatsExportFlowTest, TheApplicationsWorkbookEntrySavesTheMatchWorkbook)
{
    // SetUp cleared the hook, so the workbook entry clicked below can only come from this call,
    // which therefore has to run before the sheet opens.
    InitServices::standard();
    open();
    dialogs->nextSave = { FileSaveOutcome::Status::saved, dir.filePath(QStringLiteral("stats.xlsx")) };
    choose(clickExport(), QStringLiteral("statsExportWorkbook"));
    uitest::processEvents();
    EXPECT_EQ(dialogs->lastSuggestedName, ExportService::workbookFileName(*match));
    // An xlsx file is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(dialogs->lastBytes.startsWith("PK"));
    EXPECT_EQ(shown, QStringList { AppLocale::texts().statsExcelExported() });
}
