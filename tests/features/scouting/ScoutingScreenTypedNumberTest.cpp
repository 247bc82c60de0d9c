// The typed-touch table on the real scouting screen, in English, German and
// Japanese: each row typed from the keyboard as a scout types it, then the stored
// match read back from the database.

#include "ScoutingScreenFixture.h"
#include "support/Waits.h"

#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingKeys.h"
#include "logic/scouting/ScoutingTexts.h"
#include "logic/scouting/TypedTouchTable.h"
#include "TypedTouchKeys.h"

#include <QRegularExpression>

namespace {

using typedtouch::Stored;

class ScoutingTypedNumberTest : public ScoutingScreenTest {
protected:
    // A fresh match on the court, stored, and the screen opened on it with the
    // window active, as the scout finds it.
    void openOn(const typedtouch::Court& court, const QString& language)
    {
        screen = nullptr;
        window.reset();
        owner.reset();
        uitest::processEvents();
        match = typedtouch::matchOn(court);
        open(language, QSize(1008, 652));
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (court.fullRoster) {
            auto* toggle = find<QPushButton>(QStringLiteral("lineupRosterToggle"));
            ASSERT_NE(toggle, nullptr);
            click(toggle);
            uitest::processEvents();
        }
    }

    std::vector<int> shownShirts() const
    {
        std::vector<int> out;
        for (const PlayerChip* c : screen->findChild<PlayerStrip*>()->chips())
            out.push_back(c->shirtNumber());
        return out;
    }

    PlayerChip* chipOfShirt(int shirt) const
    {
        for (PlayerChip* c : screen->findChild<PlayerStrip*>()->chips())
            if (c->shirtNumber() == shirt)
                return c;
        return nullptr;
    }

    // One key of the table's little language, sent where the focus is.
    void typeKey(char c)
    {
        typedtouch::typeKey(c, AppLocale::textsOf(screen), screen, [this](Skill skill) { click(skillChip(skill)); });
    }

    std::vector<Stored> storedTouches() const { return typedtouch::touchesOf(stored()); }
};

TEST_F(ScoutingTypedNumberTest, EveryTypedTouchOfTheTableStoresItsPlayersTouchOrNothing)
{
    for (const char* language : {"en", "de", "ja"}) {
        const QString lang = QString::fromLatin1(language);
        const AppLocalizations& t = lookupAppLocalizations(lang);
        for (const typedtouch::Row& row : typedtouch::allRows()) {
            SCOPED_TRACE(typedtouch::traceOf(lang, row));
            const typedtouch::Court& court = typedtouch::court(row.court);
            ASSERT_NO_FATAL_FAILURE(openOn(court, lang));
            ASSERT_EQ(shownShirts(), court.shown) << "the strip shows the court";

            // Shirt 1 picked by a tap before: a number that names nobody must not
            // hand the touch to her either.
            click(chipOfShirt(1));
            ASSERT_EQ(screen->selectedPlayerId(), 1);
            for (const char* c = row.typed; *c; ++c)
                ASSERT_NO_FATAL_FAILURE(typeKey(*c));
            EXPECT_TRUE(screen->typedShirtDigits().isEmpty());

            const std::vector<Stored> touches = storedTouches();
            EXPECT_EQ(touches.size(), owner->match().allActions.size()) << "the open match and the database agree";
            typedtouch::expectOutcome(row, t, touches, notice(), screen->selectedPlayerId());
        }
    }
}

// The notices in words, so that a catalog text that lost its number shows here.
TEST_F(ScoutingTypedNumberTest, TheNoticeNamesTheNumberAsTyped)
{
    struct Case {
        const char* court;
        const char* typed;
        const char* language;
        QString text;
    };
    const std::vector<Case> cases = {
        {"two", "20a#", "en", QStringLiteral("Number 20 is not on court: nothing is recorded until you type another number")},
        {"two", "24s#", "en",
         QStringLiteral("No player wears number 24 in this match: nothing is recorded until you type another number")},
        {"lineup", "07a#", "en",
         QStringLiteral("No player wears number 07 in this match: nothing is recorded until you type another number")},
        {"lineup", "8r+", "en", QStringLiteral("8 - RECEPTION +")},
        {"two", "20a#", "de", QStringLiteral("Nummer 20 ist nicht auf dem Feld: Bis zur nächsten Nummer wird nichts erfasst")},
        {"rotated", "77r#", "de", QStringLiteral("Nummer 77 ist nicht auf dem Feld: Bis zur nächsten Nummer wird nichts erfasst")},
        {"roster", "55r!", "de",
         QStringLiteral("Niemand trägt in diesem Spiel die Nummer 55: Bis zur nächsten Nummer wird nichts erfasst")},
        {"two", "20a#", "ja", QStringLiteral("背番号20はコートにいません。別の背番号を入力するまで何も記録されません")},
        {"roster", "91s#", "ja", QStringLiteral("この試合に背番号91の選手はいません。別の背番号を入力するまで何も記録されません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.court + " " + c.typed);
        ASSERT_NO_FATAL_FAILURE(openOn(typedtouch::court(c.court), QString::fromLatin1(c.language)));
        for (const char* k = c.typed; *k; ++k)
            ASSERT_NO_FATAL_FAILURE(typeKey(*k));
        ASSERT_TRUE(notice().has_value());
        EXPECT_EQ(notice()->text, c.text);
    }
}

// While the digits are typed nothing is chosen yet: the banner shows them, Esc
// drops them, and keys typed during a save wait for it, Enter included.
TEST_F(ScoutingTypedNumberTest, DigitsWaitForTheirEndAndKeysTypedDuringASaveAreKept)
{
    ASSERT_NO_FATAL_FAILURE(openOn(typedtouch::court("lineup"), QStringLiteral("en")));
    typeKey('8');
    EXPECT_EQ(screen->typedShirtDigits(), QStringLiteral("8"));
    EXPECT_FALSE(screen->selectedPlayerId().has_value()) << "8 is on court, and still not chosen by its first digit";
    EXPECT_EQ(find<QLabel>(QStringLiteral("selectedPlayerBanner"))->text(), QStringLiteral("8…"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(screen->typedShirtDigits().isEmpty());
    EXPECT_FALSE(notice().has_value()) << "dropped, not refused";

    // A hurried scout: the next touch typed while the first is being saved.
    typeKey('7');
    typeKey('r');
    QWidget* target = QApplication::focusWidget();
    QTest::keyClicks(target, QStringLiteral("+"));  // records; the save runs after this event
    ASSERT_TRUE(screen->recording());
    QTest::keyClicks(target, QStringLiteral("11"));
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClicks(target, ScoutingKeys::skillKey(AppLocale::textsOf(screen), Skill::attack) + QStringLiteral("#"));
    EXPECT_EQ(screen->typedAhead(), QStringLiteral("11\r") + ScoutingKeys::skillKey(AppLocale::textsOf(screen), Skill::attack)
                                        + QStringLiteral("#"));
    // Played once the first is stored, and stored in turn.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->typedAhead().isEmpty() && !screen->recording(); }));
    const std::vector<Stored> expected = {{7, Skill::reception, Evaluation::plus}, {11, Skill::attack, Evaluation::perfect}};
    EXPECT_EQ(storedTouches(), expected);
}

// Matrix input has no skill step of its own, and a typed number still ends with the
// skill's letter: the same digits name the same player or nobody.
TEST_F(ScoutingTypedNumberTest, MatrixInputHearsTheWholeNumberToo)
{
    for (const typedtouch::Row& row : typedtouch::allRows()) {
        // Rows with a tap on a skill chip have no chip to tap in the matrix.
        if (QString::fromLatin1(row.typed).contains(QRegularExpression(QStringLiteral("[SRAB]"))))
            continue;
        SCOPED_TRACE(std::string(row.court) + " " + row.typed);
        ASSERT_NO_FATAL_FAILURE(openOn(typedtouch::court(row.court), QStringLiteral("en")));
        screen->setMatrixInput(true);
        click(chipOfShirt(1));
        for (const char* c = row.typed; *c; ++c)
            ASSERT_NO_FATAL_FAILURE(typeKey(*c));
        const std::vector<Stored> touches = storedTouches();
        if (row.stored) {
            EXPECT_EQ(touches, std::vector<Stored>{*row.stored});
        } else if (!row.nobody) {
            EXPECT_TRUE(touches.empty());
            EXPECT_FALSE(screen->selectedPlayerId().has_value()) << "the digits were taken back";
        } else {
            EXPECT_TRUE(touches.empty());
            ASSERT_TRUE(notice().has_value());
            EXPECT_TRUE(notice()->text.contains(QString::fromLatin1(row.nobody)));
        }
    }
    screen->setMatrixInput(false);
}

}  // namespace
