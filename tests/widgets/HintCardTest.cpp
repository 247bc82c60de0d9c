#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/OnboardingService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/HintCard.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class HintCardTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        screen_ = std::make_unique<QWidget>();
        screen_->resize(360, 400);
        AppLocale::setContextLanguage(screen_.get(), QStringLiteral("en"));
        column_ = new QVBoxLayout(screen_.get());
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        screen_->show();
    }
    void TearDown() override
    {
        screen_.reset();
        VkTest::TearDown();
    }

    HintCard* addCard(const QString& id)
    {
        auto* card = new HintCard(id, AppIconKind::tip, QStringLiteral("Tap a match to open it."), screen_.get());
        column_->addWidget(card, 0, Qt::AlignTop);
        uitest::processEvents();
        return card;
    }

    // A fresh process: the preference file read anew.
    void restartWithFile(const QString& path)
    {
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(path));
    }

    std::unique_ptr<QWidget> screen_;
    QVBoxLayout* column_ = nullptr;
};

TEST_F(HintCardTest, AShownCardCarriesItsTextAndTheGotItButton)
{
    HintCard* card = addCard(QStringLiteral("archive_match_actions"));
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("hint-card-text"))
                    ->text()
                    .contains(QStringLiteral("Tap a match to open it.")));
    EXPECT_EQ(card->closeButton()->toolTip(), QStringLiteral("Got it"));
    // The box plus the 12 pixels kept free below it.
    EXPECT_GE(card->height(), 12 + 10 + 10 + 18);
}

TEST_F(HintCardTest, ADismissedHintStaysHiddenAfterARestart)
{
    const QString file = tempPath(QStringLiteral("preferences.json"));
    restartWithFile(file);
    HintCard* card = addCard(QStringLiteral("calendar_views_and_attendance"));
    HintCard* other = addCard(QStringLiteral("trash_privacy"));
    // A card already on screen keeps its state when another with its id closes.
    HintCard* twin = addCard(QStringLiteral("calendar_views_and_attendance"));
    ASSERT_TRUE(card->isVisible());

    QTest::mouseClick(card->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(card->isDismissed());
    EXPECT_TRUE(twin->isVisible());
    EXPECT_EQ(Preferences::store().getStringList(QStringLiteral("onboarding_hints_dismissed_v1")),
        QStringList { QStringLiteral("calendar_views_and_attendance") });

    restartWithFile(file);
    screen_ = std::make_unique<QWidget>();
    column_ = new QVBoxLayout(screen_.get());
    column_->setContentsMargins(0, 0, 0, 0);
    screen_->show();
    HintCard* again = addCard(QStringLiteral("calendar_views_and_attendance"));
    HintCard* stillShown = addCard(QStringLiteral("trash_privacy"));
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(stillShown->isVisible());
    // Hidden from the start: it takes no room in the screen's column.
    EXPECT_EQ(stillShown->y(), 0);
    (void)other;

    // Resetting the hints in the settings shows every card again.
    ASSERT_EQ(OnboardingService::resetHints(), WriteResult::saved);
    EXPECT_TRUE(addCard(QStringLiteral("calendar_views_and_attendance"))->isVisible());
}

TEST_F(HintCardTest, ACardShowsItsTextWholeInATintedBoxWithItsIcon)
{
    HintCard* tip = addCard(QStringLiteral("report_pdf_export"));
    const QString longText = AppLocale::textsOf(screen_.get()).dataPlayersHint();
    auto* chart = new HintCard(QStringLiteral("player_detail_chart"), AppIconKind::chart, longText, screen_.get());
    column_->insertWidget(0, chart);
    column_->addStretch(1);
    screen_->setStyleSheet(QStringLiteral("background: white;"));
    const QImage image = uitest::shoot(screen_.get(), QStringLiteral("hint-cards"));
    ASSERT_FALSE(image.isNull());

    const QStringList cut = uitest::clippedTexts(screen_.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(uitest::showsText(screen_.get(), longText.left(20)));
    for (HintCard* card : {tip, chart}) {
        // Inside the box, left of the icon: a faint tint of the accent over the white.
        const QColor tint = uitest::colorAt(image, screen_.get(), card, QPoint(5, 12));
        EXPECT_GT(tint.blue(), tint.red() + 8);
        EXPECT_GT(tint.lightness(), 220);
        // The icon is drawn in the accent.
        auto* icon = card->findChild<QLabel*>(QStringLiteral("hint-card-icon"));
        int accentPixels = 0;
        for (int y = 0; y < icon->height(); ++y)
            for (int x = 0; x < icon->width(); ++x)
                accentPixels += uitest::colorAt(image, screen_.get(), icon, QPoint(x, y)) == QColor::fromRgba(HintCard::kAccent);
        EXPECT_GT(accentPixels, 10);
    }
}

// A card is exactly as high as its wrapped text plus the box's inner space and the
// room below it, at a laptop's width where the archive's hint takes one line and at
// a phone's width where the long chart hint wraps: no empty band, nothing cut.
TEST_F(HintCardTest, ACardIsAsHighAsItsTextInThreeLanguages)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        const AppLocalizations& t = lookupAppLocalizations(language);
        struct Case {
            const char* what;
            int width;
            QString text;
            bool oneLine;
        };
        const Case cases[] = {
            { "laptop", 1008, t.archMatchActionsHint(), true },
            { "phone", 360, t.dataPlayersHint(), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QWidget screen;
            AppLocale::setContextLanguage(&screen, language);
            auto* column = new QVBoxLayout(&screen);
            column->setContentsMargins(0, 0, 0, 0);
            auto* card = new HintCard(QStringLiteral("archive_match_actions"), AppIconKind::tip, c.text, &screen);
            column->addWidget(card);
            column->addStretch(1);
            screen.resize(c.width, 500);
            screen.show();
            uitest::processEvents();
            auto* text = card->findChild<QLabel*>(QStringLiteral("hint-card-text"));
            ASSERT_NE(text, nullptr);
            const int wanted = text->heightForWidth(text->width());
            EXPECT_EQ(text->height(), wanted);
            const int line = text->fontMetrics().lineSpacing();
            if (c.oneLine)
                EXPECT_LT(wanted, 2 * line);
            else
                EXPECT_GT(wanted, 2 * line);
            // Inner space 10 above and below, and the room kept free below the box.
            EXPECT_EQ(card->height(), std::max(wanted, card->closeButton()->height()) + 10 + 10 + HintCard::kSpaceBelow);
            const QStringList cut = uitest::clippedTexts(&screen);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
            uitest::shoot(&screen, QStringLiteral("hint-card-%1-%2").arg(language, QLatin1String(c.what)));
        }
    }
}

// The tip's lines are the ones a rich-text label shows for it in a block of 135 % line
// height: the same size hints, the same height for every width, the same pixels, in
// three languages, with a line break, spaces the markup runs together, a word longer
// than the line and a word alone.
TEST_F(HintCardTest, TheTextShowsAsItsRichTextWouldAtAnyWidth)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        const AppLocalizations& t = lookupAppLocalizations(language);
        const QStringList texts = { t.archMatchActionsHint(), t.dataPlayersHint(),
                                    t.archMatchActionsHint() + QStringLiteral("\n  ") + t.dataPlayersHint() + QStringLiteral("  <b>&amp;</b>"),
                                    QStringLiteral("Ok"),
                                    QStringLiteral("Donaudampfschifffahrtsgesellschaftskapit\u00e4nsm\u00fctze und so weiter") };
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            QWidget screen;
            AppLocale::setContextLanguage(&screen, language);
            auto* card = new HintCard(QStringLiteral("archive_match_actions"), AppIconKind::tip, text, &screen);
            auto* shown = card->findChild<QLabel*>(QStringLiteral("hint-card-text"));
            ASSERT_NE(shown, nullptr);
            // The label as the card made it from markup.
            auto* markup = new QLabel(card);
            markup->setWordWrap(true);
            markup->setTextFormat(Qt::RichText);
            markup->setText(QStringLiteral("<div style=\"line-height:135%\">%1</div>")
                                .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
            markup->setFont(shown->font());
            markup->setPalette(shown->palette());
            screen.resize(1100, 600);
            screen.show();
            uitest::processEvents();
            EXPECT_EQ(shown->sizeHint(), markup->sizeHint());
            EXPECT_EQ(shown->minimumSizeHint(), markup->minimumSizeHint());
            for (int width = 24; width <= 1100; width += 13)
                ASSERT_EQ(shown->heightForWidth(width), markup->heightForWidth(width)) << width;
            for (const int width : { 90, 200, 317, 360, 640, 1008 }) {
                SCOPED_TRACE(width);
                const QSize size(width, markup->heightForWidth(width) + 3);
                shown->setFixedSize(size);
                markup->setFixedSize(size);
                uitest::processEvents();
                const QImage drawn = shown->grab().toImage();
                const QImage fromMarkup = markup->grab().toImage();
                ASSERT_EQ(drawn.size(), fromMarkup.size());
                EXPECT_TRUE(drawn == fromMarkup);
            }
        }
    }
}

} // namespace
