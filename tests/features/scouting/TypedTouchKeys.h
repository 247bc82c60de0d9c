#pragma once

#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingKeys.h"
#include "logic/scouting/ScoutingNotice.h"
#include "logic/scouting/ScoutingTexts.h"
#include "logic/scouting/TypedTouchTable.h"
#include "models/Match.h"
#include "support/UiTestHelper.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// The typed-touch table typed on a live page, as the keyboard sends it, and what a
// row must leave behind. Shared by the screen's own test and the whole application's.
namespace typedtouch {

// The row for a trace: language, court and keys, Enter shown as ⏎.
inline std::string traceOf(const QString& language, const Row& row)
{
    QString keys = QString::fromLatin1(row.typed);
    keys.replace(u'\n', QStringLiteral("⏎"));
    return (language + QStringLiteral(" ") + QString::fromLatin1(row.court) + QStringLiteral(" \"") + keys
            + QStringLiteral("\""))
        .toStdString();
}

// One key of the table, sent to the widget with the focus (`fallback` without one):
// a skill's letter in the page's language, or for an upper-case letter a tap on that
// skill's chip, which `tapSkill` makes.
inline void typeKey(char c, const AppLocalizations& texts, QWidget* fallback, const std::function<void(Skill)>& tapSkill)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    if (c == '\n') {
        QTest::keyClick(target, Qt::Key_Return);
    } else if (c == '<') {
        QTest::keyClick(target, Qt::Key_Backspace);
    } else if (c == '^') {
        QTest::keyClick(target, Qt::Key_Escape);
    } else if (const auto skill = skillOfLetter(QChar(c))) {
        if (QChar(c).isUpper())
            tapSkill(*skill);
        else
            QTest::keyClicks(target, ScoutingKeys::skillKey(texts, *skill).toLower());
    } else {
        QTest::keyClicks(target, QString(QChar(c)));
    }
    uitest::processEvents();
}

// The match's touches as stored: shirt, skill and rating in recorded order.
inline std::vector<Stored> touchesOf(const Match& match)
{
    std::vector<Stored> out;
    for (const auto& a : match.allActions) {
        const Player* p = match.playerById(a->playerId);
        out.push_back(Stored{p ? p->number : 0, a->skill, a->evaluation});
    }
    return out;
}

// The row's one touch with its confirmation and its player still selected, or
// nothing stored, nobody selected and the notice naming the number as typed, in the
// catalog's words of the page's language (no notice when the scout took the digits
// back).
inline void expectOutcome(const Row& row, const AppLocalizations& texts, const std::vector<Stored>& touches,
                          const std::optional<ScoutingNotice>& notice, std::optional<qint64> selected)
{
    if (!row.stored && !row.nobody) {
        EXPECT_TRUE(touches.empty()) << "stored for #" << (touches.empty() ? 0 : touches.front().shirt);
        EXPECT_FALSE(selected.has_value()) << "still selected: #" << selected.value_or(0);
        EXPECT_FALSE(notice.has_value()) << "taken back, not refused: " << notice->text.toStdString();
        return;
    }
    ASSERT_TRUE(notice.has_value());
    if (row.stored) {
        EXPECT_EQ(touches, std::vector<Stored>{*row.stored});
        EXPECT_EQ(selected, qint64(row.stored->shirt));  // the table's players have their shirt as id
        EXPECT_EQ(notice->text,
                  ScoutingTexts::actionLine(texts, row.stored->shirt, row.stored->skill, row.stored->evaluation));
        return;
    }
    EXPECT_TRUE(touches.empty()) << "stored for #" << (touches.empty() ? 0 : touches.front().shirt);
    EXPECT_FALSE(selected.has_value());
    const QString digits = QString::fromLatin1(row.nobody);
    EXPECT_EQ(notice->text, row.onRoster ? texts.scoutTypedNotOnCourt(digits) : texts.scoutTypedNotInRoster(digits));
    EXPECT_TRUE(notice->text.contains(digits)) << "the number as typed";
}

}  // namespace typedtouch
