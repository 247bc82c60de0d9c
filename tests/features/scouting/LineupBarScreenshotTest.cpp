/*
 * Walks the bars through substitution, libero, rotation and set end in each language and saves a
 * PNG at each stop. Only cut texts, the panel's colour and the dimmed backdrop are asserted; the
 * rest of the look is left to the eye. prepareMatch() gives both tests the same set 2, and
 * useLanguage() swaps Qt's own texts, while the window's language is set separately. The steps
 * build on each other: sheets and the rotation dialog are cancelled, so score and lineup stay as
 * prepared until the set is ended.
 */
#include "features/scouting/LineupBarTestFixture.h"
#include "features/scouting/ScoutingScreen.h"

#include <QFrame>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTranslator>

namespace {

// Renders the score bar, the lineup bar and their sheets as a scout sees them, in
// English and in Italian (whose texts run longer), for a look at layout and texts.
class LineupBarScreenshotTest : public LineupBarTest {
protected:
    void TearDown() override
    {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        LineupBarTest::TearDown();
    }

    // The application does not own an installed translator, so the old one is removed before the
    // assignment destroys it. For "it" the file looked for is qtbase_it; if none loads, nothing is
    // installed and the test goes on with Qt's built-in texts.
    void useLanguage(const QString& code)
    {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        translator_ = std::make_unique<QTranslator>();
        if (translator_->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator_.get());
    }

    // The window with whatever sheet or dialog lies over it. Nothing in either may
    // be cut, and a sheet shows its white panel over the dimmed window.
    QString shoot(const QString& name, QWidget* over = nullptr)
    {
        uitest::processEvents();
        for (QWidget* shown : { window.get(), over }) {
            if (!shown)
                continue;
            const QStringList cut = uitest::clippedTexts(shown);
            EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
        }
        // Twice the window's size at a device pixel ratio of 2: a 760 by 560 window gives 1520 by
        // 1120 pixels, while the painter still works in window coordinates.
        QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            window->render(&p);
            if (over) {
                // A dialog is a window of its own, which rendering the main window leaves out, so
                // it is painted on top at its screen offset from that window. What reaches past
                // the window's edge is not in the picture.
                const QPoint at = over->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
                over->render(&p, at);
            }
        }
        // The cast gives null for a dialog and when nothing lies over the window, so the two
        // colour checks run for sheets only.
        if (auto* sheet = qobject_cast<BottomSheet*>(over)) {
            // In the panel's left margin, below its rounded corner.
            const QPoint inPanel = sheet->panel()->geometry().topLeft() + QPoint(8, 30);
            // pixelColor() counts image pixels, hence the doubling: a panel at (0, 200) is probed
            // at (8, 230), which is pixel (16, 460). This relies on the sheet starting at the
            // window's top left corner.
            EXPECT_EQ(image.pixelColor(inPanel * 2), QColor(Qt::white)) << name.toStdString();
            EXPECT_LT(image.pixelColor(QPoint(4, 4)).lightness(), 160) << name.toStdString() << ": backdrop not dimmed";
        }
        const QString path = uitest::screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // Changes the current match in place, so each round calls it after match has been replaced and
    // before the window is built.
    void prepareMatch()
    {
        match.myTeamIsHome = false;
        match.players[0].name = QStringLiteral("Giulia Bianchi-Castellani");
        match.players[8].name = QStringLiteral("Sara Libero");
        builder.lineup(2, true, 1).liberos = { LiberoSlot { 9, { 6 } } };
        match.lineupOfSet(2)->subs = { { 3, 7, 5 } };
        builder.won(2, 21);
        builder.lost(2, 19);
    }

    std::unique_ptr<QTranslator> translator_;
};

TEST_F(LineupBarScreenshotTest, BarsAndSheetsInTwoLanguages)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("it") }) {
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        prepareMatch();
        useLanguage(language);
        open(language, QSize(760, 560));
        // No scouting screen links the bars in this test, so each is told the set by itself.
        scoreBar->setCurrentSet(2);
        lineupBar->setCurrentSet(2);
        shoot(QStringLiteral("bars-") + language);
        window->resize(420, 560);
        shoot(QStringLiteral("bars-narrow-") + language);
        window->resize(760, 560);

        click(lineupBar->findChild<QPushButton*>("lineupSubButton"));
        shoot(QStringLiteral("sheet-substitution-") + language, shown<SubstitutionSheet>());
        click(shown<SubstitutionSheet>()->cancelButton());

        click(lineupBar->findChild<QPushButton*>("lineupLiberoLine"));
        shoot(QStringLiteral("sheet-libero-picker-") + language, shown<LineupBarLiberoPicker>());
        // Choosing a player in the picker leads on to the covers sheet, where player 2 is clicked
        // before the picture is taken.
        click(shown<LineupBarLiberoPicker>()->chip(8));
        click(shown<LiberoCoversSheet>()->chip(2));
        shoot(QStringLiteral("sheet-covers-") + language, shown<LiberoCoversSheet>());
        click(shown<LiberoCoversSheet>()->cancelButton());

        click(lineupBar->findChild<QToolButton*>("lineupRotateForward"));
        shoot(QStringLiteral("dialog-rotate-") + language, lineupBar->openDialog());
        answer(lineupBar->openDialog(), "rotateCancel");

        // From the prepared 21-19, four clicks make it 25-19, which ends the set and opens the
        // question.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(scoreBar->plusButton(false), Qt::LeftButton); // our "+" (away)
        uitest::processEvents();
        shoot(QStringLiteral("dialog-set-end-") + language, scoreBar->openDialog());
        answer(scoreBar->openDialog(), "setDoneYes");
        shown<SetNotesSheet>()->notesField()->setPlainText(QStringLiteral("P1 weak in reception"));
        shoot(QStringLiteral("sheet-notes-") + language, shown<SetNotesSheet>());
        click(shown<SetNotesSheet>()->saveButton());

        // Set 3 has no lineup yet: the invitation; a narrow window.
        window->resize(420, 400);
        shoot(QStringLiteral("bars-invite-narrow-") + language);
        window.reset();
        match.id.reset();
    }
}

TEST_F(LineupBarScreenshotTest, OnTheScoutingScreen)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("it") }) {
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        prepareMatch();
        useLanguage(language);
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        window = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(window.get(), language);
        NoticeHost::install(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        owner = uitest::ownerOf(match);
        auto* screen = new ScoutingScreen(*owner, window.get());
        layout->addWidget(screen);
        window->resize(900, 860);
        window->show();
        uitest::processEvents();
        screen->chooseSet(2);
        click(window->findChild<SetNotesSheet*>()->skipButton()); // leaving set 1 forward closes it
        shoot(QStringLiteral("scouting-screen-") + language);
        // The screen was built on *owner, which the next round replaces, so the window goes first
        // and takes the screen with it.
        window.reset();
        match.id.reset();
    }
}

} // namespace
