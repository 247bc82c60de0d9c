/*
 * Sets the stage for the scouting screen tests: a test fills the builder's match, calls open(),
 * then drives the widgets by object name with mouse clicks. The screen works on the very match the
 * fixture holds, so what is in memory can be compared with what stored() reads back from the
 * database. open() has to come before any lookup, since find() goes through the screen pointer it
 * sets. Saves are answered through the event loop, so events must run before a stored result is
 * checked.
 */
#pragma once

#include "features/scouting/PlayerStrip.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/ScoutingScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/scouting/ScoutingMatchBuilder.h"
#include "support/BorrowedMatch.h"
#include "support/UiTestHelper.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <sqlite3.h>

// Another program's write on the store, holding its write lock until released: a
// save made meanwhile waits for it (up to the store's busy time-out).
class OtherProgramsWrite {
public:
    OtherProgramsWrite()
    {
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
        // write. sqlite3_open usually hands back a handle even when it fails, so release() has to
        // close it then too, and holds() reports false.
        if (sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &db_) != SQLITE_OK
            || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            release();
    }
    ~OtherProgramsWrite() { release(); }
    OtherProgramsWrite(const OtherProgramsWrite&) = delete;
    OtherProgramsWrite& operator=(const OtherProgramsWrite&) = delete;
    bool holds() const { return db_ != nullptr; }
    void release()
    {
        if (!db_)
            return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        // Cleared so that the destructor does nothing after an explicit release().
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// A real scouting screen in a shown window, over a match already stored in a
// temporary database, with English texts and a clock that only moves when told.
class ScoutingScreenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
    }

    void TearDown() override
    {
        // The screen dies with the window, so its raw pointer goes first. The owner outlives the
        // window because the screen was built on it, and events still queued run before the
        // database closes.
        screen = nullptr;
        window.reset();
        owner.reset();
        uitest::processEvents();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Stores the match and opens the screen on it.
    ScoutingScreen* open(const QString& language = QStringLiteral("en"), QSize size = QSize(900, 860))
    {
        // A match that has an id keeps its row when the screen is opened again; a test resets the
        // id to get a new one.
        if (!match.id)
            EXPECT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        window = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(window.get(), language);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        owner = uitest::ownerOf(match);
        screen = new ScoutingScreen(*owner, window.get());
        layout->addWidget(screen);
        window->resize(size);
        window->show();
        uitest::processEvents();
        return screen;
    }

    template <class W>
    W* find(const QString& name) const
    {
        // Null when no child has this type and name, which is how a test sees that a chip is
        // absent.
        return screen->findChild<W*>(name);
    }
    PlayerChip* chip(qint64 playerId) const { return find<PlayerChip>(QStringLiteral("playerChip_%1").arg(playerId)); }
    QPushButton* skillChip(Skill s) const { return find<QPushButton>(QStringLiteral("skillChip_%1").arg(skillIndex(s))); }
    RatingButton* rating(Skill s, Evaluation e) const
    {
        return find<RatingButton>(QStringLiteral("rating_%1_%2").arg(skillIndex(s)).arg(evaluationIndex(e)));
    }
    RatingButton* cell(Skill s, Evaluation e) const
    {
        return find<RatingButton>(QStringLiteral("cell_%1_%2").arg(skillIndex(s)).arg(evaluationIndex(e)));
    }
    QWidget* lowerPage() const { return find<QStackedWidget>(QStringLiteral("lowerArea"))->currentWidget(); }

    static void click(QWidget* w)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Taps player, skill and rating, and lets the save run.
    void record(qint64 player, Skill s, Evaluation e)
    {
        // The player stays selected after a touch, so the chip is tapped only for a change of
        // player.
        if (screen->selectedPlayerId() != player)
            click(chip(player));
        click(skillChip(s));
        click(rating(s, e));
        uitest::processEvents();
    }

    std::optional<ScoutingNotice> notice() const { return screen->notices().current(); }
    Match stored() const
    {
        const auto m = DatabaseManager::getMatch(*match.id);
        EXPECT_TRUE(m.has_value());
        return m ? *m : Match();
    }

public:
    ScoutingMatchBuilder builder;
    // Bound to the builder's match, so builder has to be declared first.
    Match& match = builder.match;
    std::shared_ptr<OpenMatch> owner;
    std::unique_ptr<QWidget> window;
    ScoutingScreen* screen = nullptr;
};
