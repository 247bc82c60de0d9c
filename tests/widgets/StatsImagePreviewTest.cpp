/*
 * Drives StatsImagePreview inside a real PageNavigator and checks its fit zoom, its zoom and pan
 * limits, the PNG it saves, its notices and its labels. Tests go through the fixture's open(),
 * which builds a new navigator, sets the language, installs the notice host and opens the page on
 * a painted card. Saving is answered by scripted file dialogs: a test sets nextSave before it
 * saves, then reads the suggested name and the bytes the dialogs received. The notice host and the
 * page itself supply the other results.
 */
#include "widgets/StatsImagePreview.h"

#include "l10n/AppLocale.h"
#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// A picture with a red band at its top and a blue one at its bottom.
class Card : public ExportPicture {
public:
    explicit Card(QSizeF size)
        : size_(size)
    {
    }
    QSizeF size() const override { return size_; }
    void paint(QPainter& painter) const override
    {
        // Only the two bands are painted. Whatever shows between them comes from the page's
        // capture and not from the card, which is why the save test can check the middle for
        // white.
        painter.fillRect(QRectF(0, 0, size_.width(), 60), Qt::red);
        painter.fillRect(QRectF(0, size_.height() - 60, size_.width(), 60), Qt::blue);
    }

private:
    QSizeF size_;
};

class StatsImagePreviewTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        auto scripted = std::make_unique<ScriptedFileDialogs>();
        // The raw pointer has to be taken before the move, because `scripted` is null afterwards.
        // The fixture only borrows the dialogs; setInstance receives the ownership.
        dialogs = scripted.get();
        FileDialogs::setInstance(std::move(scripted));
    }
    void TearDown() override
    {
        // The navigator goes first, while the scripted dialogs are still installed and the base
        // fixture is still set up.
        navigator.reset();
        FileDialogs::setInstance(nullptr);
        VkTest::TearDown();
    }

    StatsImagePreview* open(QSizeF content, QSize window, const QString& fileName = QStringLiteral("VolleyKELM_Rosa"),
        const QString& language = QStringLiteral("en"))
    {
        // Assigning here destroys the navigator of an earlier open(). A test that opens twice must
        // treat the first page as gone.
        navigator = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(navigator.get());
        auto* root = new QWidget;
        navigator->setRoot(root);
        navigator->resize(window);
        navigator->show();
        uitest::processEvents();
        StatsImagePreview* page = StatsImagePreview::open(
            root, std::make_shared<Card>(content), fileName, QStringLiteral("Squadra — Rosa"));
        uitest::processEvents();
        return page;
    }

    QString noticeText() const
    {
        NoticeHost* host = NoticeHost::of(navigator.get());
        return host && host->current() ? host->current()->text() : QString();
    }

    ScriptedFileDialogs* dialogs = nullptr;
    std::unique_ptr<PageNavigator> navigator;
};

TEST_F(StatsImagePreviewTest, FitsToTheWindowWidthOnceAndNeverEnlarges)
{
    // With 48 pixels kept free, the first window gives 976 / 1277, about 0.764. The second would
    // give 1752 / 1277, about 1.37, and stays at 1 because fitting does not enlarge. The third
    // would give 152 / 1277, about 0.12, and is raised to the lower limit of 0.15.
    const struct {
        QSize window;
        QSizeF content;
        qreal zoom;
    } cases[] = {
        { { 1024, 700 }, { 1277, 900 }, (1024.0 - 48) / 1277 },
        { { 1800, 900 }, { 1277, 900 }, 1.0 },
        { { 200, 700 }, { 1277, 900 }, 0.15 },
        { { 1024, 700 }, { 0, 900 }, 1.0 }, // nothing to fit: left as it is
    };
    for (const auto& c : cases) {
        StatsImagePreview* page = open(c.content, c.window);
        ASSERT_EQ(navigator->top(), page);
        EXPECT_NEAR(page->zoom(), c.zoom, 1e-9) << c.window.width();
        EXPECT_EQ(page->transform().dx(), 0);
    }
    StatsImagePreview* page = open({ 1277, 900 }, { 1024, 700 });
    // The zoom becomes about 1.53. A second fit to the 1600 pixel window would end at 1, so the
    // check below can tell the two apart.
    page->zoomBy(2, { 100, 100 });
    navigator->resize(1600, 900);
    uitest::processEvents();
    EXPECT_NEAR(page->zoom(), 2 * (1024.0 - 48) / 1277, 1e-9); // no second fit
}

TEST_F(StatsImagePreviewTest, ZoomStaysWithinItsLimitsAndPanStopsBeyondTheEdges)
{
    StatsImagePreview* page = open({ 1277, 900 }, { 1024, 700 });
    // Forty steps of 1.5 would multiply the zoom by about eleven million, so the upper limit of 4
    // must take hold on the way.
    for (int i = 0; i < 40; ++i)
        page->zoomBy(1.5, { 300, 300 });
    EXPECT_DOUBLE_EQ(page->zoom(), 4);
    // One event carries forty notches downwards, so a single large step has to respect the lower
    // limit too.
    QWheelEvent wheel(QPointF(200, 200), page->viewer()->mapToGlobal(QPointF(200, 200)), {}, QPoint(0, -120 * 40),
        Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page->viewer(), &wheel);
    EXPECT_DOUBLE_EQ(page->zoom(), 0.15);

    // Zoomed in, the anchor point stays put.
    page->zoomBy(1 / 0.15, { 0, 0 });
    EXPECT_DOUBLE_EQ(page->zoom(), 1);
    page->zoomBy(2, { 300, 200 });
    page->panBy({ -1000, -600 }); // away from the edges, where nothing stops it
    // The picture point under the anchor is worked out before the zoom and mapped forward again
    // after it. The zoom goes from 2 to 2.4, well below 4, so the limit does not disturb the
    // result.
    const QPointF scene = page->transform().inverted().map(QPointF(300, 200));
    page->zoomBy(1.2, { 300, 200 });
    EXPECT_NEAR((page->transform().map(scene) - QPointF(300, 200)).manhattanLength(), 0, 1e-6);

    // Dragged far away, the picture stops 300 pixels (scaled) beyond its edge.
    page->panBy({ 100000, 100000 });
    // At a zoom of 2.4 the allowed offset is 300 * 2.4 = 720 pixels on both axes.
    EXPECT_NEAR(page->transform().dx(), 300 * page->zoom(), 1e-6);
    EXPECT_NEAR(page->transform().dy(), 300 * page->zoom(), 1e-6);
}

TEST_F(StatsImagePreviewTest, SavesThePictureNotTheZoomedScreen)
{
    StatsImagePreview* page = open({ 1277, 900 }, { 1024, 700 }, QStringLiteral("VolleyKELM_Lions_Tigers_Set2_Dati"));
    // Zoomed and moved first, so a grab of the screen instead of the whole picture would fail the
    // size and colour checks below.
    page->zoomBy(3, { 50, 50 });
    page->panBy({ -200, -100 });
    dialogs->nextSave = { FileSaveOutcome::Status::saved, QStringLiteral("/tmp/x.png") };
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    uitest::processEvents();

    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM_Lions_Tigers_Set2_Dati.png"));
    const QImage png = QImage::fromData(dialogs->lastBytes, "png");
    // Three pixels per unit: 1277 * 3 = 3831 and 900 * 3 = 2700. The red band then covers rows 0
    // to 179 and the blue one rows 2520 to 2699.
    ASSERT_EQ(png.size(), QSize(3831, 2700));
    EXPECT_EQ(png.pixelColor(1900, 30), QColor(Qt::red));
    EXPECT_EQ(png.pixelColor(1900, 2680), QColor(Qt::blue));
    EXPECT_EQ(png.pixelColor(1900, 1350), QColor(Qt::white));
    EXPECT_EQ(noticeText(), QStringLiteral("Image saved"));
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(StatsImagePreviewTest, CancelShowsNothingAndFailuresAreSaid)
{
    StatsImagePreview* page = open({ 1277, 5000 }, { 1024, 700 }, QStringLiteral(" ?? "), QStringLiteral("de"));
    dialogs->nextSave = {};
    page->save();
    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM.png"));
    // This taller picture comes out at 1.5 pixels per unit instead of 3: 5000 * 1.5 = 7500, and
    // 1277 * 1.5 = 1915.5 is rounded to 1916.
    EXPECT_EQ(QImage::fromData(dialogs->lastBytes, "png").size(), QSize(1916, 7500));
    EXPECT_TRUE(noticeText().isEmpty());
    EXPECT_FALSE(page->busy());

    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    dialogs->nextSave = { FileSaveOutcome::Status::failed, QStringLiteral("/ro/x.png"), QStringLiteral("Disk full") };
    page->save();
    EXPECT_EQ(noticeText(), de.statsImgSaveFailed(QStringLiteral("Disk full")));
    EXPECT_FALSE(page->busy());

    // A picture of no size cannot be captured, and nothing is offered for saving.
    NoticeHost::of(navigator.get())->clear();
    StatsImagePreview* empty = open({ 0, 0 }, { 1024, 700 });
    // Cleared so that the name left by the earlier saves cannot be mistaken for a new request to
    // the dialogs.
    dialogs->lastSuggestedName.clear();
    empty->save();
    EXPECT_TRUE(dialogs->lastSuggestedName.isEmpty());
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't capture the image"));
}

TEST_F(StatsImagePreviewTest, PageShowsTheBarTheViewerAndTheHint)
{
    for (const char* language : { "de", "ja" }) {
        StatsImagePreview* page = open({ 1277, 900 }, { 1024, 700 }, QStringLiteral("x"), QString::fromLatin1(language));
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        EXPECT_EQ(page->saveButton()->toolTip(), t.commonSave());
        bool titleShown = false;
        bool hintShown = false;
        // The page holds other labels as well, so one visible label with the expected text is
        // enough for each flag.
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            titleShown |= label->text() == t.statsImagePreviewTitle() && label->isVisible();
            hintShown |= label->text() == t.statsPreviewHint() && label->isVisible();
        }
        EXPECT_TRUE(titleShown && hintShown) << language;
        const QString path = QDir(uitest::screenshotDir())
                                 .filePath(QStringLiteral("image-preview-%1.png").arg(QString::fromLatin1(language)));
        ASSERT_TRUE(uitest::renderToPng(navigator.get(), path));
        const QImage shot(path);
        // The fitted picture: its red band right under the bar, inside the insets.
        const QPoint band = page->viewer()->mapTo(navigator.get(), QPoint(500, int(24 * page->zoom() + 10)));
        // At a zoom of about 0.764 the sampled row is int(24 * 0.764 + 10) = 28.
        EXPECT_EQ(shot.pixelColor(band), QColor(Qt::red)) << language;
        // The dark body around it.
        const QPoint side = page->viewer()->mapTo(navigator.get(), QPoint(5, 200));
        EXPECT_LT(shot.pixelColor(side).lightness(), 80) << language;
    }
}

} // namespace
