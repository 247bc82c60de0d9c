/*
 * Renders the editor page to images and checks what plain text assertions miss: cut-off texts, the
 * confirm button's colour and whether the last roster row can be scrolled into view. Each pass of
 * a language loop puts a fresh match in the fixture, opens a new window, fills the lineup by
 * clicks and drops the window before the next pass.
 */
#include "features/scouting/LineupBarTestFixture.h"
#include "widgets/AppColors.h"

#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>

namespace {

// Renders the lineup editor half filled and complete, in English and Italian, wide
// and narrow, and looks at it as the scout would.
class LineupEditorScreenshotTest : public LineupBarTest {
protected:
    void TearDown() override
    {
        // The translator is installed in the application, which outlives the test, so it is taken
        // out before another test runs.
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        LineupBarTest::TearDown();
    }

    void useLanguage(const QString& code)
    {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        translator_ = std::make_unique<QTranslator>();
        // Loads the catalogue of Qt's own texts; the language of the bars and the editor is set
        // through open(). If no catalogue is found, nothing is installed and Qt keeps its built-in
        // texts.
        if (translator_->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator_.get());
    }

    // Nothing cut; the confirm button orange once the lineup is complete, grey before.
    void shoot(const QString& name, bool complete)
    {
        const QImage image = uitest::shoot(window.get(), name, 2.0);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        const QStringList cut = uitest::clippedTexts(window.get());
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
        auto* confirm = window->findChild<QPushButton*>(QStringLiteral("lineupConfirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->isEnabled(), complete);
        // Sampled 14 pixels from the left edge at half height, beside the label, so that the fill
        // and not a letter is read.
        const QColor fill = uitest::colorAt(image, window.get(), confirm, QPoint(14, confirm->height() / 2));
        if (complete)
            EXPECT_EQ(fill, QColor::fromRgba(AppColors::accentOrange)) << name.toStdString();
        else
            EXPECT_EQ(fill, QColor::fromRgba(AppColors::outline)) << name.toStdString();
    }

    std::unique_ptr<QTranslator> translator_;
};

TEST_F(LineupEditorScreenshotTest, HalfFilledAndCompleteInTwoLanguages)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("it") }) {
        // Overwrites the fixture's match, so no lineup carries over between languages. The flag
        // set in SetUp() is lost with it and has to be set again.
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        // Index 3 is player 4, who ends up in zone 4: the long name is tried in the court cell as
        // well as in the roster chip.
        match.players[3].name = QStringLiteral("Alessandra Montecchi-Ferraris");
        useLanguage(language);
        open(language, QSize(760, 1100));
        LineupEditor::open(lineupBar, nullptr, match.players, 1, window.get(), {});
        auto* editor = qobject_cast<LineupEditor*>(navigator->top());
        ASSERT_NE(editor, nullptr);
        for (qint64 id : { 1, 2, 3, 4 })
            click(editor->rosterChip(id));
        shoot(QStringLiteral("editor-half-") + language, false);

        click(editor->rosterChip(5));
        click(editor->rosterChip(6));
        click(editor->setterChip(2));
        click(editor->addLiberoCell());
        click(shown<LineupBarLiberoPicker>()->chip(9));
        click(shown<LiberoCoversSheet>()->chip(3));
        click(shown<LiberoCoversSheet>()->chip(6));
        click(shown<LiberoCoversSheet>()->confirmButton());
        // Frees zone 4 while setter and libero are already chosen; the button has to turn grey
        // again until 4 is put back.
        click(editor->zoneCell(4));
        shoot(QStringLiteral("editor-zone4-freed-") + language, false);
        click(editor->rosterChip(4));
        shoot(QStringLiteral("editor-complete-") + language, true);
        window->resize(400, 1300);
        shoot(QStringLiteral("editor-narrow-") + language, true);
        // The widgets go before the next pass overwrites the match they show.
        window.reset();
        match.id.reset();
    }
}

// At 1024x700 the page scrolls: scrolled to its end, the last roster row stands
// whole above the fixed footer, in every language.
TEST_F(LineupEditorScreenshotTest, TheLastRosterRowIsReachableAbove1024x700sFooter)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        // A full club roster: three rows of chips in the page's column.
        for (int number = 30; number < 38; ++number)
            match.players.emplace_back(number, QStringLiteral("Giocatrice %1").arg(number), number);
        useLanguage(language);
        open(language, QSize(1024, 700));
        LineupEditor::open(lineupBar, nullptr, match.players, 1, window.get(), {});
        auto* editor = qobject_cast<LineupEditor*>(navigator->top());
        ASSERT_NE(editor, nullptr);
        uitest::processEvents();
        auto* scroll = editor->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        auto lastRowShown = [&](const char* when) {
            // The maximum is read anew at each call, as the page is longer once the lineup is
            // filled.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            uitest::processEvents();
            // The last player is not put in a zone by this test, so the chip is still in the
            // roster at the second call.
            QPushButton* last = editor->rosterChip(match.players.back().id);
            ASSERT_NE(last, nullptr);
            // Mapped into the viewport's coordinates, where contains() demands the whole chip: a
            // single pixel below the edge fails.
            const QRect chip(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(chip))
                << when << ": " << chip.bottom() << " > " << scroll->viewport()->rect().bottom();
        };
        lastRowShown("opened");
        EXPECT_FALSE(uitest::shoot(window.get(), QStringLiteral("editor-end-1024x700-") + language).isNull());
        // The page grows as the lineup fills: the setter's row, the libero's card.
        for (qint64 id : { 1, 2, 3, 4, 5, 6 })
            click(editor->rosterChip(id));
        click(editor->setterChip(2));
        click(editor->addLiberoCell());
        click(shown<LineupBarLiberoPicker>()->chip(9));
        click(shown<LiberoCoversSheet>()->chip(3));
        click(shown<LiberoCoversSheet>()->confirmButton());
        lastRowShown("filled");
        EXPECT_FALSE(uitest::shoot(window.get(), QStringLiteral("editor-filled-end-1024x700-") + language).isNull());
        window.reset();
        match.id.reset();
    }
}

} // namespace
