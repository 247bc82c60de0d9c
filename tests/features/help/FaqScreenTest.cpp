#include "features/help/FaqScreen.h"

#include "app/MainFlowScreens.h"
#include "features/help/FaqContent.h"
#include "features/help/FaqLinks.h"
#include "features/help/FaqPressableRow.h"
#include "features/help/FaqText.h"
#include "features/help/FaqTile.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/PageNavigator.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// A launcher without a handler for anything: it throws, as a platform call may.
class ThrowingUrlLauncher : public UrlLauncher {
public:
    bool openExternal(const QUrl&) override
    {
        ++calls;
        throw std::runtime_error("no handler");
    }
    int calls = 0;
};

class FaqScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
    }

    void TearDown() override
    {
        window_.reset();
        uitest::processEvents();
        UrlLauncher::setInstance(nullptr);
        VkTest::TearDown();
    }

    // The help area as the drawer opens it: built by the application's own
    // screen table under a window speaking `language`, pushed over the root page.
    FaqScreen* open(const QString& language, QSize size = QSize(1024, 700))
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav_ = new PageNavigator(window_.get());
        nav_->setRoot(new QLabel(QStringLiteral("archive")));
        layout->addWidget(nav_);
        AppLocale::setContextLanguage(window_.get(), language);
        const auto build = MainFlowScreens::standard().areas.value(QStringLiteral("help"));
        EXPECT_TRUE(build);
        if (!build)
            return nullptr;
        QWidget* page = build(nav_);
        nav_->push(page);
        window_->show();
        uitest::processEvents();
        return qobject_cast<FaqScreen*>(page);
    }

    static bool allSettled(const FaqScreen* screen)
    {
        for (FaqTile* tile : screen->shownTiles())
            if (!tile->isSettled())
                return false;
        return true;
    }

    // The whole answer has room: text and picture, none of it cut by the page's layout.
    static bool fullyShown(const FaqTile* tile)
    {
        const QWidget* area = tile->answerArea();
        return area && area->isVisible() && area->height() >= area->layout()->totalHeightForWidth(area->width());
    }

    static int openCount(const FaqScreen* screen)
    {
        int open = 0;
        for (FaqTile* tile : screen->shownTiles())
            open += tile->isOpen() ? 1 : 0;
        return open;
    }

    static FaqTile* tileAsking(const FaqScreen* screen, const QString& question)
    {
        for (FaqTile* tile : screen->shownTiles())
            if (tile->entry().question == question)
                return tile;
        return nullptr;
    }

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }

    std::unique_ptr<QWidget> window_;
    PageNavigator* nav_ = nullptr;
    RecordingUrlLauncher* launcher_ = nullptr;
};

TEST_F(FaqScreenTest, OpensFromTheDrawerAreaWithEveryEntryClosedAndLeavesWithBack)
{
    FaqScreen* screen = open(QStringLiteral("ja"));
    ASSERT_NE(screen, nullptr);
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    EXPECT_TRUE(uitest::showsText(screen, ja.faqTitle()));
    EXPECT_EQ(screen->searchField()->placeholderText(), ja.faqSearchHint());
    EXPECT_EQ(screen->shownSectionTitles().size(), 16);
    EXPECT_EQ(screen->shownSectionTitles().last(), ja.settingsTrashTitle());
    EXPECT_EQ(screen->shownTiles().size(), 166u);
    EXPECT_EQ(openCount(screen), 0);
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->contactSection()->isVisible());
    EXPECT_FALSE(screen->noResults()->isVisible());
    EXPECT_FALSE(screen->searchField()->findChild<QAction*>(QStringLiteral("faqClear"))->isVisible());
    // The answers the page builds while it is read stay closed.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->shownTiles().back()->answerArea() != nullptr; },
                                  std::chrono::seconds(30)));
    uitest::processEvents();
    for (FaqTile* tile : screen->shownTiles())
        EXPECT_FALSE(tile->answerArea()->isVisible()) << tile->entry().question.toStdString();

    auto* back = screen->findChild<QToolButton*>(QStringLiteral("faqBack"));
    ASSERT_NE(back, nullptr);
    back->click();
    uitest::processEvents();
    EXPECT_EQ(nav_->depth(), 0);
}

TEST_F(FaqScreenTest, ASearchShowsOnlyMatchingEntriesOpenAndHidesTheIntroAndContact)
{
    FaqScreen* screen = open(QStringLiteral("en"));
    ASSERT_NE(screen, nullptr);
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    // Only a sample of the JSON answers holds these words; capitals and outer spaces do not matter.
    screen->searchField()->setText(QStringLiteral("  PALESTRA centrale "));
    EXPECT_EQ(screen->query(), QStringLiteral("PALESTRA centrale"));
    ASSERT_EQ(screen->shownTiles().size(), 1u);
    EXPECT_EQ(screen->shownTiles().front()->entry().question, en.faqJsonQ7());
    EXPECT_EQ(screen->shownSectionTitles(), QStringList{en.faqJsonTitle()});
    EXPECT_TRUE(screen->shownTiles().front()->isOpen());
    EXPECT_FALSE(screen->intro()->isVisible());
    EXPECT_FALSE(screen->contactSection()->isVisible());
    EXPECT_FALSE(screen->noResults()->isVisible());
    EXPECT_TRUE(screen->searchField()->findChild<QAction*>(QStringLiteral("faqClear"))->isVisible());
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen); }, std::chrono::seconds(30)));
    QLabel* answer = screen->shownTiles().front()->answerLabel();
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->isVisible());
    EXPECT_TRUE(answer->text().contains(QLatin1String("\"gymName\": \"Palestra Centrale\"")));

    // A wider search: every match shown open, in page order.
    screen->searchField()->setText(QStringLiteral("json"));
    const auto tiles = screen->shownTiles();
    EXPECT_GT(tiles.size(), 1u);
    EXPECT_EQ(openCount(screen), int(tiles.size()));

    // Nothing found: the block quotes the trimmed query, and neither intro nor contact shows.
    screen->searchField()->setText(QStringLiteral(" zzqxj  "));
    EXPECT_TRUE(screen->shownTiles().empty());
    EXPECT_TRUE(screen->shownSectionTitles().isEmpty());
    EXPECT_TRUE(screen->noResults()->isVisible());
    EXPECT_EQ(screen->noResultsLabel()->text(), QStringLiteral("No results for \"zzqxj\""));
    EXPECT_FALSE(screen->intro()->isVisible());
    EXPECT_FALSE(screen->contactSection()->isVisible());

    // The clear button brings the whole page back, every entry closed.
    screen->searchField()->findChild<QAction*>(QStringLiteral("faqClear"))->trigger();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(screen->shownTiles().size(), 166u);
    EXPECT_EQ(openCount(screen), 0);
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen); }, std::chrono::seconds(30)));
    for (FaqTile* tile : screen->shownTiles())
        EXPECT_FALSE(tile->answerArea() && tile->answerArea()->isVisible()) << tile->entry().question.toStdString();
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->contactSection()->isVisible());
    EXPECT_FALSE(screen->noResults()->isVisible());
}

TEST_F(FaqScreenTest, ATapTogglesAnEntryAndTypingOnlySpacesClosesIt)
{
    FaqScreen* screen = open(QStringLiteral("en"));
    ASSERT_NE(screen, nullptr);
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    FaqTile* tile = tileAsking(screen, en.faqLiveQ17());
    ASSERT_NE(tile, nullptr);
    screen->list()->ensureWidgetVisible(tile);
    click(tile->questionRow());
    EXPECT_TRUE(tile->isOpen());
    ASSERT_TRUE(uitest::waitUntil([&] { return tile->isSettled() && fullyShown(tile); }, std::chrono::seconds(30)));
    // The reception entry shows the zones picture under its answer, at most 340 wide.
    QLabel* picture = tile->pictureLabel();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    const QPixmap pixmap = picture->pixmap();
    EXPECT_GT(pixmap.width() / pixmap.devicePixelRatio(), 100);
    EXPECT_LE(pixmap.width() / pixmap.devicePixelRatio(), 340);
    EXPECT_GE(picture->geometry().top(), tile->answerLabel()->geometry().bottom() + 14);

    click(tile->questionRow());
    EXPECT_FALSE(tile->isOpen());
    ASSERT_TRUE(uitest::waitUntil([&] { return tile->isSettled(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(tile->answerArea()->isVisible());

    // Opened by hand, then a space typed: the trimmed query stays empty but the
    // page filters again, and the entry closes.
    tile->questionRow()->setFocus();
    QTest::keyClick(tile->questionRow(), Qt::Key_Space);
    EXPECT_TRUE(tile->isOpen());
    screen->searchField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(tile->isOpen());
    EXPECT_EQ(screen->shownTiles().size(), 166u);
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_FALSE(screen->searchField()->findChild<QAction*>(QStringLiteral("faqClear"))->isVisible());
}

TEST_F(FaqScreenTest, TheContactLinesOpenTheirLinksInTheApplicationsLanguage)
{
    // The page speaks Japanese; the application's language in effect is German.
    AppLocale::adopt(QStringLiteral("de"));
    FaqScreen* screen = open(QStringLiteral("ja"));
    ASSERT_NE(screen, nullptr);
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    EXPECT_TRUE(uitest::showsText(screen->contactSection(), ja.faqWhatsAppLabel()));
    EXPECT_TRUE(uitest::showsText(screen->contactSection(), FaqLinks::emailAddress()));
    EXPECT_TRUE(uitest::showsText(screen->contactSection(), QStringLiteral("TOLVANE")));

    for (const char* name : {"faqEmail", "faqChat", "faqProfile"}) {
        auto* row = screen->findChild<FaqPressableRow*>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        Q_EMIT row->activated();
    }
    screen->findChild<QPushButton*>(QStringLiteral("faqSend"))->click();
    // Launched without waiting: nothing is open yet when the tap returns.
    EXPECT_TRUE(launcher_->opened.empty());
    ASSERT_TRUE(uitest::waitUntil([&] { return launcher_->opened.size() == 4; }));
    EXPECT_EQ(launcher_->opened[0], FaqLinks::email(de));
    EXPECT_TRUE(launcher_->opened[0].toString().contains(de.faqEmailSubject()));
    EXPECT_EQ(launcher_->opened[1], FaqLinks::chat(de));
    EXPECT_EQ(launcher_->opened[2], FaqLinks::profile());
    EXPECT_EQ(launcher_->opened[3], launcher_->opened[0]);
}

// The e-mail row's caption is the catalog's word in the page's language.
TEST_F(FaqScreenTest, TheEmailCaptionSpeaksThePagesLanguage)
{
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        FaqScreen* screen = open(QString::fromLatin1(language));
        ASSERT_NE(screen, nullptr);
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        auto* email = screen->findChild<FaqPressableRow*>(QStringLiteral("faqEmail"));
        ASSERT_NE(email, nullptr);
        QStringList captions;
        for (QLabel* label : email->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->objectName() != QLatin1String("faqContactValue"))
                captions << label->text();
        EXPECT_EQ(captions, QStringList{t.acctEmail()});
        screen->list()->ensureWidgetVisible(screen->contactSection());
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-contact-%1-1024x700").arg(language)).isNull());
    }
}

TEST_F(FaqScreenTest, ALinkThatCannotBeOpenedIsDroppedSilently)
{
    FaqScreen* screen = open(QStringLiteral("en"));
    ASSERT_NE(screen, nullptr);
    auto* rows = screen->findChild<FaqPressableRow*>(QStringLiteral("faqEmail"));
    ASSERT_NE(rows, nullptr);

    launcher_->succeed = false;
    Q_EMIT rows->activated();
    ASSERT_TRUE(uitest::waitUntil([&] { return launcher_->opened.size() == 1; }));

    auto throwing = std::make_unique<ThrowingUrlLauncher>();
    ThrowingUrlLauncher* thrower = throwing.get();
    UrlLauncher::setInstance(std::move(throwing));
    launcher_ = nullptr;
    const QWidgetList before = QApplication::topLevelWidgets();
    Q_EMIT rows->activated();
    screen->findChild<QPushButton*>(QStringLiteral("faqSend"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return thrower->calls == 2; }));
    uitest::processEvents();
    // Nothing told the user: no new window or dialog, the page as it was.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(!w->isVisible() || before.contains(w)) << w->metaObject()->className();
    EXPECT_EQ(nav_->top(), screen);
    EXPECT_TRUE(screen->contactSection()->isVisible());
}

// Heights are kept per width and text: a text set by any means or a new font is
// measured again, and a narrower page wraps an open answer again.
TEST_F(FaqScreenTest, AKeptHeightFollowsTheTextTheFontAndTheWidth)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const struct {
        const char* what;
        std::function<void(QLabel&)> change;
    } cases[] = {
        {"another text through QLabel::setText", [&](QLabel& label) { label.setText(en.faqStartA1()); }},
        {"a larger font", [](QLabel& label) {
             QFont font = label.font();
             font.setPixelSize(24);
             label.setFont(font);
         }},
    };
    for (const auto& c : cases) {
        FaqText kept(en.faqJsonA4(QStringLiteral("{\n  \"id\": null,\n  \"uid\": \"3f2b8c1e\"\n}")));
        const int before = kept.heightForWidth(300);
        c.change(kept);
        QLabel fresh;
        fresh.setTextFormat(Qt::PlainText);
        fresh.setWordWrap(true);
        fresh.setFont(kept.font());
        fresh.setText(kept.text());
        EXPECT_NE(fresh.heightForWidth(300), before) << c.what;
        EXPECT_EQ(kept.heightForWidth(300), fresh.heightForWidth(300)) << c.what;
    }

    FaqScreen* screen = open(QStringLiteral("en"));
    ASSERT_NE(screen, nullptr);
    screen->searchField()->setText(QStringLiteral("rotationIndex"));
    ASSERT_EQ(screen->shownTiles().size(), 1u);
    FaqTile* tile = screen->shownTiles().front();
    ASSERT_TRUE(uitest::waitUntil([&] { return tile->isSettled() && fullyShown(tile); }, std::chrono::seconds(30)));
    const int wide = tile->answerLabel()->height();
    window_->resize(520, 700);
    ASSERT_TRUE(uitest::waitUntil([&] { return tile->answerLabel()->width() < 500 && fullyShown(tile); },
                                  std::chrono::seconds(30)));
    EXPECT_GT(tile->answerLabel()->height(), wide);
    EXPECT_GE(tile->answerLabel()->height(), tile->answerLabel()->heightForWidth(tile->answerLabel()->width()));
}

// A text is shaped once and only broken into lines again for each width: the
// heights must stay those QLabel measures, for every question and answer in every
// language, at a narrow, a middle and a wide width, in the fonts the page uses.
TEST_F(FaqScreenTest, ShapedTextsMeasureAsQLabelDoesInEveryLanguage)
{
    QFont answerFont;
    answerFont.setPixelSize(13);
    QFont questionFont = answerFont;
    questionFont.setPixelSize(14);
    questionFont.setWeight(QFont::DemiBold);
    int measured = 0;
    for (const QString& language : supportedLanguageCodes()) {
        for (const FaqSection& section : FaqContent::sections(lookupAppLocalizations(language))) {
            for (const FaqEntry& entry : section.entries) {
                for (const auto& [text, font] : {std::pair{entry.question, questionFont}, std::pair{entry.answer, answerFont}}) {
                    FaqText shaped(text);
                    shaped.setFont(font);
                    QLabel label;
                    label.setTextFormat(Qt::PlainText);
                    label.setWordWrap(true);
                    label.setFont(font);
                    label.setText(text);
                    for (const int width : {57, 331, 705}) {
                        ASSERT_EQ(shaped.heightForWidth(width), label.heightForWidth(width))
                            << language.toStdString() << " at " << width << ": " << text.left(60).toStdString();
                        ++measured;
                    }
                }
            }
        }
    }
    EXPECT_GT(measured, 8 * 300 * 3);
}

// The answers are built and laid out ahead only once the page has been painted, at
// the width their entries have, and stay closed; the first search opens them at once
// at full height.
TEST_F(FaqScreenTest, AnswersArePreparedAfterTheFirstPaintAtTheirEntriesWidth)
{
    window_ = std::make_unique<QWidget>();
    window_->resize(1024, 700);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    nav_ = new PageNavigator(window_.get());
    nav_->setRoot(new QLabel(QStringLiteral("archive")));
    layout->addWidget(nav_);
    AppLocale::setContextLanguage(window_.get(), QStringLiteral("de"));
    auto* screen = qobject_cast<FaqScreen*>(MainFlowScreens::standard().areas.value(QStringLiteral("help"))(nav_));
    ASSERT_NE(screen, nullptr);
    nav_->push(screen);
    // Not shown yet: nothing is built ahead of a page nobody sees.
    QTest::qWait(200);
    for (FaqTile* tile : screen->shownTiles())
        ASSERT_EQ(tile->answerArea(), nullptr) << tile->entry().question.toStdString();

    window_->show();
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->shownTiles().back()->answerArea() != nullptr; },
                                  std::chrono::seconds(30)));
    uitest::processEvents();
    for (FaqTile* tile : screen->shownTiles()) {
        ASSERT_NE(tile->answerArea(), nullptr);
        EXPECT_FALSE(tile->answerArea()->isVisible()) << tile->entry().question.toStdString();
        EXPECT_EQ(tile->answerArea()->width(), tile->width()) << tile->entry().question.toStdString();
    }

    QTest::keyClick(screen->searchField(), Qt::Key_E);
    const auto shown = screen->shownTiles();
    ASSERT_GT(shown.size(), 100u);
    for (FaqTile* tile : shown)
        EXPECT_TRUE(tile->isOpen()) << tile->entry().question.toStdString();
    ASSERT_TRUE(uitest::waitUntil([&] {
        return allSettled(screen) && std::all_of(shown.begin(), shown.end(), [](FaqTile* tile) { return fullyShown(tile); });
    }, std::chrono::seconds(30)));
    for (FaqTile* tile : shown)
        EXPECT_EQ(tile->answerArea()->width(), tile->width()) << tile->entry().question.toStdString();
}

// The answers are prepared a slice at a time from the first paint on; keys typed
// before they are all prepared show what they show once they are, and preparing
// goes on after their paint, for the entries they hide as well, the zones picture
// included.
TEST_F(FaqScreenTest, AKeyTypedWhileAnswersArePreparedShowsTheSameAndPreparingGoesOn)
{
    FaqScreen* screen = open(QStringLiteral("en"));
    ASSERT_NE(screen, nullptr);
    const auto tiles = screen->shownTiles();
    const auto prepared = [&] {
        return std::all_of(tiles.begin(), tiles.end(), [](FaqTile* tile) { return tile->answerArea() != nullptr; });
    };
    QTest::keyClicks(screen->searchField(), QStringLiteral("json"));
    const auto typedEarly = screen->shownTiles();
    ASSERT_TRUE(uitest::waitUntil([&] { return prepared() && allSettled(screen); }, std::chrono::seconds(30)));
    for (FaqTile* tile : tiles)
        EXPECT_EQ(tile->answerArea()->width(), tile->width()) << tile->entry().question.toStdString();

    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    std::vector<FaqTile*> expected;
    for (FaqTile* tile : tiles)
        if (FaqContent::matches(tile->entry(), QStringLiteral("json")))
            expected.push_back(tile);
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(typedEarly, expected);
    EXPECT_EQ(screen->shownTiles(), expected);
    for (FaqTile* tile : expected)
        EXPECT_TRUE(tile->isOpen() && fullyShown(tile)) << tile->entry().question.toStdString();
    const auto reception = std::find_if(tiles.begin(), tiles.end(),
                                        [&](FaqTile* tile) { return tile->entry().question == en.faqLiveQ17(); });
    ASSERT_NE(reception, tiles.end());
    EXPECT_FALSE((*reception)->isShown());
    ASSERT_NE((*reception)->pictureLabel(), nullptr);
    EXPECT_FALSE((*reception)->pictureLabel()->pixmap().isNull());

    // Cleared again: the whole page, every entry closed.
    screen->searchField()->clear();
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen); }, std::chrono::seconds(30)));
    EXPECT_EQ(screen->shownTiles(), tiles);
    EXPECT_EQ(openCount(screen), 0);
}

// A key that opens or shows most entries shows the screen's first: those below it
// take their state right after, and one tapped before that closes from fully open.
TEST_F(FaqScreenTest, EntriesBelowTheScreenChangeRightAfterTheKeyThatChangesThem)
{
    FaqScreen* screen = open(QStringLiteral("en"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->shownTiles().back()->answerArea() != nullptr; },
                                  std::chrono::seconds(30)));
    screen->searchField()->setText(QStringLiteral("e"));
    const auto shown = screen->shownTiles();
    ASSERT_GT(shown.size(), 100u);
    FaqTile* last = shown.back();
    FaqTile* tapped = shown[shown.size() - 2];
    EXPECT_TRUE(last->isOpen());
    EXPECT_FALSE(last->isSettled());
    EXPECT_FALSE(last->answerArea()->isVisible());
    tapped->toggle();
    EXPECT_FALSE(tapped->isOpen());
    const auto openAndShown = [&] {
        return std::all_of(shown.begin(), shown.end(),
                           [&](FaqTile* tile) { return tile == tapped || (tile->isOpen() && fullyShown(tile)); });
    };
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen) && openAndShown(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(tapped->isOpen());
    EXPECT_FALSE(tapped->answerArea()->isVisible());

    // Narrowed to one entry and cleared again: entries far below count as shown at
    // once and are on the page right after.
    screen->searchField()->setText(QStringLiteral("PALESTRA centrale"));
    ASSERT_EQ(screen->shownTiles().size(), 1u);
    screen->searchField()->clear();
    ASSERT_EQ(screen->shownTiles().size(), 166u);
    EXPECT_FALSE(last->isVisible());
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen); }, std::chrono::seconds(30)));
    for (FaqTile* tile : screen->shownTiles())
        EXPECT_TRUE(tile->isVisible() && !tile->isOpen()) << tile->entry().question.toStdString();
}

// Looked at by a person, in three languages on a laptop screen: the page as opened,
// a search typed key by key with the list scrolled into its middle, and the page
// again once the search is cleared.
TEST_F(FaqScreenTest, ScreenshotsOfATypedSearch)
{
    for (const QString language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja")}) {
        SCOPED_TRACE(language.toStdString());
        FaqScreen* screen = open(language);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return screen->shownTiles().back()->answerArea() != nullptr; },
                                      std::chrono::seconds(30)));
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-%1-opened-1024x700").arg(language)).isNull());
        QTest::keyClicks(screen->searchField(), QStringLiteral("json"));
        ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen); }, std::chrono::seconds(30)));
        EXPECT_GT(screen->shownTiles().size(), 1u);
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-%1-json-1024x700").arg(language)).isNull());
        QScrollBar* bar = screen->list()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-%1-json-middle-1024x700").arg(language)).isNull());
        EXPECT_TRUE(uitest::clippedTexts(screen).isEmpty()) << uitest::clippedTexts(screen).join(u'\n').toStdString();
        screen->searchField()->findChild<QAction*>(QStringLiteral("faqClear"))->trigger();
        ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(screen); }, std::chrono::seconds(30)));
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-%1-cleared-1024x700").arg(language)).isNull());
    }
}

// Looked at by a person: a search in Japanese on a laptop screen, the whole page in
// Turkish on a large one.
TEST_F(FaqScreenTest, ScreenshotsInJapanese)
{
    FaqScreen* ja = open(QStringLiteral("ja"));
    ASSERT_NE(ja, nullptr);
    ja->searchField()->setText(QStringLiteral("ゴミ箱"));
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(ja); }, std::chrono::seconds(30)));
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-ja-search-1024x700")).isNull());
    ja->searchField()->clear();
    ASSERT_TRUE(uitest::waitUntil([&] { return allSettled(ja); }, std::chrono::seconds(30)));
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-ja-1024x700")).isNull());
    EXPECT_TRUE(uitest::clippedTexts(ja).isEmpty()) << uitest::clippedTexts(ja).join(u'\n').toStdString();
}

TEST_F(FaqScreenTest, ScreenshotsInTurkish)
{
    FaqScreen* tr = open(QStringLiteral("tr"), QSize(1600, 1000));
    ASSERT_NE(tr, nullptr);
    FaqTile* reception = tileAsking(tr, lookupAppLocalizations(QStringLiteral("tr")).faqLiveQ17());
    ASSERT_NE(reception, nullptr);
    reception->toggle();
    ASSERT_TRUE(uitest::waitUntil([&] { return reception->isSettled() && fullyShown(reception); }, std::chrono::seconds(30)));
    ASSERT_NE(reception->pictureLabel(), nullptr);
    tr->list()->ensureWidgetVisible(reception->pictureLabel());
    uitest::processEvents();
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-tr-reception-1600x1000")).isNull());
    tr->list()->ensureWidgetVisible(tr->contactSection());
    uitest::processEvents();
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("faq-tr-contact-1600x1000")).isNull());
    EXPECT_TRUE(uitest::clippedTexts(tr).isEmpty()) << uitest::clippedTexts(tr).join(u'\n').toStdString();
}

} // namespace
