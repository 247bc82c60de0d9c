/*
 * Shared setup for tests that click through the scouting bars, with helpers to press widgets, find
 * sheets and read back what was stored. SetUp() prepares just the database and a live match, so a
 * test can fill the match before open() stores it and shows the widgets. Helpers that touch the
 * window, the notices or the stored copy need open() to have run.
 */
#pragma once

#include "features/scouting/LiberoCoversSheet.h"
#include "features/scouting/LineupBar.h"
#include "features/scouting/LineupBarLiberoPicker.h"
#include "features/scouting/LineupEditor.h"
#include "features/scouting/ScoreBar.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/SetNotesSheet.h"
#include "features/scouting/SubstitutionSheet.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/scouting/ScoutingMatchBuilder.h"
#include "support/BorrowedMatch.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// The score bar and the lineup bar, as the scouting screen hosts them, over one
// match stored in a temporary database: a window with a page navigator (for the
// lineup editor) whose root page holds both bars sharing one notice area and
// one memory of the set-end question. English texts.
class LineupBarTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        match.liveScouting = true;
    }

    void TearDown() override
    {
        // The raw pointers are cleared first, as the widgets they point to die with the window.
        // The window goes before the owner, since both bars were built on *owner.
        scoreBar = nullptr;
        lineupBar = nullptr;
        window.reset();
        owner.reset();
        uitest::processEvents();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    void open(const QString& language = QStringLiteral("en"), QSize size = QSize(760, 720))
    {
        // A match is saved here only while it has no id, so a later open() in the same test reuses
        // the stored one. Replacing the window below also destroys the previous bars before their
        // owner is replaced.
        if (!match.id)
            ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        window = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(window.get(), language);
        NoticeHost::install(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new PageNavigator(window.get());
        layout->addWidget(navigator);
        auto* root = new QWidget;
        auto* column = new QVBoxLayout(root);
        column->setContentsMargins(0, 0, 0, 0);
        navigator->setRoot(root);
        notices = new ScoutingNotices(root);
        notices->setTimeScale(100.0); // notices stay until the test looks
        owner = uitest::ownerOf(match);
        notices->reportSavesOf(*owner);
        scoreBar = new ScoreBar(*owner, root);
        scoreBar->setNotices(notices);
        scoreBar->setSetEndQuestions(&questions);
        scoreBar->setUndoHandler([this] { ++undoRequests; });
        lineupBar = new LineupBar(*owner, root);
        lineupBar->setNotices(notices);
        QObject::connect(scoreBar, &ScoreBar::currentSetRequested, lineupBar, &LineupBar::setCurrentSet);
        column->addWidget(scoreBar);
        auto* body = new QVBoxLayout;
        body->setContentsMargins(16, 8, 16, 8);
        body->addWidget(lineupBar);
        column->addLayout(body);
        column->addStretch(1);
        window->resize(size);
        window->show();
        uitest::processEvents();
    }

    // The visible sheet or dialog of that type over the window, if any.
    template <class T> T* shown() const
    {
        // A closed sheet can still exist as a hidden child, so visibility decides and not mere
        // presence.
        for (T* w : window->findChildren<T*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // A failed ASSERT leaves this helper but not the calling test, so callers that need a result
    // still check it themselves. The visibility and enabled checks turn a click without effect
    // into a clear failure.
    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        uitest::processEvents();
    }

    // Presses the named button of a question and lets its routine run.
    static void answer(QDialog* dialog, const QString& button)
    {
        ASSERT_NE(dialog, nullptr);
        click(dialog->findChild<QPushButton*>(button));
    }

    static QString textOf(const QWidget* dialog, const QString& labelName)
    {
        const auto* label = dialog->findChild<QLabel*>(labelName);
        return label ? label->text() : QString();
    }

    QString noticeText() const
    {
        const auto n = notices->current();
        return n ? n->text : QString();
    }

    Match stored() const
    {
        // Reads the database and not memory, and needs the id that open() obtains by saving.
        // EXPECT is used because a fatal assertion cannot return from a function with a result.
        const auto m = DatabaseManager::getMatch(*match.id);
        EXPECT_TRUE(m.has_value());
        return m ? *m : Match();
    }

public:
    ScoutingMatchBuilder builder;
    // Bound to the builder's match, so it has to be declared after the builder; assigning to it
    // replaces the match the builder works on.
    Match& match = builder.match;
    std::shared_ptr<OpenMatch> owner;
    // Handed to the score bar by address. Declared before the window, so it is destroyed after it.
    SetEndQuestions questions;
    int undoRequests = 0;
    std::unique_ptr<QWidget> window;
    PageNavigator* navigator = nullptr;
    ScoutingNotices* notices = nullptr;
    ScoreBar* scoreBar = nullptr;
    LineupBar* lineupBar = nullptr;
};
