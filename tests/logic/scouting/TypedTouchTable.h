#pragma once

#include "core/DateTime.h"
#include "core/MatchEnums.h"
#include "models/Match.h"

#include <QStringList>
#include <optional>
#include <vector>

// Touches a scout types on the live page, each with what must come of it: the one
// touch stored, or nothing and a notice that names the number as typed.
//
// The match's roster: shirts 1, 2, 3 (a middle), 4, 5, 7, 8, 11, 14, 20 and the libero
// 77. Its courts, by name:
//   lineup   1 7 8 11 14 on court and the libero 77 in zone 6 for the middle 3;
//   rotated  the same lineup two rotations on: 8 11 14 3 1 7, the libero on the bench;
//   two      1 2 7 8 11 14 on court, no libero;
//   roster   the lineup with the full roster shown in the strip.
//
// Typed keys: digits; s r a b a skill's letter (in the page's language); S R A B a
// tap on that skill's chip; # + ! - / = a rating's symbol; '\n' Enter; '<' Backspace;
// '^' Esc.
namespace typedtouch {

inline const std::vector<int> kShirts = {1, 2, 3, 4, 5, 7, 8, 11, 14, 20, 77};
inline constexpr int kLibero = 77;
inline constexpr int kMiddle = 3;

struct Court {
    const char* name;
    std::vector<int> start;  // zones 1 to 6
    int manualRotation = 0;
    bool libero = false;
    bool fullRoster = false;
    std::vector<int> shown;  // the strip, in its order
};

inline const std::vector<Court>& courts()
{
    static const std::vector<Court> all = {
        {"lineup", {1, 7, 8, 11, 14, 3}, 0, true, false, {1, 7, 8, 11, 14, 77}},
        {"rotated", {1, 7, 8, 11, 14, 3}, 2, true, false, {8, 11, 14, 3, 1, 7}},
        {"two", {1, 2, 7, 8, 11, 14}, 0, false, false, {1, 2, 7, 8, 11, 14}},
        {"roster", {1, 7, 8, 11, 14, 3}, 0, true, true, {1, 2, 3, 4, 5, 7, 8, 11, 14, 20, 77}},
    };
    return all;
}

inline const Court& court(const char* name)
{
    for (const Court& c : courts())
        if (qstrcmp(c.name, name) == 0)
            return c;
    return courts().front();
}

struct Stored {
    int shirt;
    Skill skill;
    Evaluation evaluation;
    bool operator==(const Stored&) const = default;
};

struct Row {
    const char* court;
    const char* typed;
    std::optional<Stored> stored;  // nothing: nothing may be stored
    const char* nobody = nullptr;  // the digits the notice names when nothing is stored (none:
                                   // the scout took the digits back, and nothing is refused)
    bool onRoster = false;         // the notice says "not on court" (else "nobody wears")
};

inline const std::vector<Row>& rows()
{
    using S = Stored;
    static const std::vector<Row> all = {
        // A number that names nobody gives its touch to nobody.
        {"lineup", "88r+", std::nullopt, "88"},
        {"lineup", "81s#", std::nullopt, "81"},
        {"lineup", "87r#", std::nullopt, "87"},
        {"lineup", "4r+", std::nullopt, "4", true},
        {"lineup", "88R+", std::nullopt, "88"},
        {"lineup", "07a#", std::nullopt, "07"},
        // The whole run of digits, ended by the skill's letter, Enter or a tap.
        {"lineup", "8r+", S{8, Skill::reception, Evaluation::plus}},
        {"lineup", "8\nr+", S{8, Skill::reception, Evaluation::plus}},
        {"lineup", "11a#", S{11, Skill::attack, Evaluation::perfect}},
        {"lineup", "1a#", S{1, Skill::attack, Evaluation::perfect}},
        {"lineup", "77r#", S{77, Skill::reception, Evaluation::perfect}},
        {"lineup", "14R+", S{14, Skill::reception, Evaluation::plus}},
        {"lineup", "7<8r-", S{8, Skill::reception, Evaluation::minus}},
        {"rotated", "77r#", std::nullopt, "77", true},
        {"rotated", "3a#", S{3, Skill::attack, Evaluation::perfect}},
        {"two", "21s#", std::nullopt, "21"},
        {"two", "20a#", std::nullopt, "20", true},
        {"two", "20\n", std::nullopt, "20", true},
        {"two", "24s#", std::nullopt, "24"},
        {"two", "2s#", S{2, Skill::serve, Evaluation::perfect}},
        {"two", "20<s#", S{2, Skill::serve, Evaluation::perfect}},
        {"roster", "91s#", std::nullopt, "91"},
        {"roster", "88r+", std::nullopt, "88"},
        {"roster", "55r!", std::nullopt, "55"},
        {"roster", "5r!", S{5, Skill::reception, Evaluation::neutral}},
        {"roster", "20a#", S{20, Skill::attack, Evaluation::perfect}},
    };
    return all;
}

// Digits taken back (Esc, Backspace down to none) begin no touch of the player
// selected before them; the next number is heard again.
inline const std::vector<Row>& takenBackRows()
{
    using S = Stored;
    static const std::vector<Row> all = {
        {"lineup", "7\n8^r+", std::nullopt},
        {"lineup", "11\n8<r+", std::nullopt},
        {"lineup", "8^r+", std::nullopt},
        {"lineup", "8^7r+", S{7, Skill::reception, Evaluation::plus}},
        {"two", "7\n2<<1s#", S{1, Skill::serve, Evaluation::perfect}},
    };
    return all;
}

// Both tables, for the tests that type every row.
inline std::vector<Row> allRows()
{
    std::vector<Row> out = rows();
    out.insert(out.end(), takenBackRows().begin(), takenBackRows().end());
    return out;
}

inline std::optional<Skill> skillOfLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 's': return Skill::serve;
    case 'r': return Skill::reception;
    case 'a': return Skill::attack;
    case 'b': return Skill::block;
    default: return std::nullopt;
    }
}

// The match of the court: official, live-scouted, set 1 open.
inline Match matchOn(const Court& c)
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Opponents");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.liveScouting = true;
    for (int set = 1; set <= 5; ++set)
        m.sets.push_back(MatchSet{set, 0, 0, std::nullopt});
    for (int shirt : kShirts) {
        QStringList roles;
        if (shirt == kMiddle)
            roles << QStringLiteral("Centrale");
        if (shirt == kLibero)
            roles << QStringLiteral("Libero");
        m.players.emplace_back(qint64(shirt), QStringLiteral("Player %1").arg(shirt), shirt, roles);
    }
    Lineup l;
    l.setId = 1;
    for (int shirt : c.start)
        l.start.push_back(qint64(shirt));
    l.firstServe = true;
    l.manualRotation = c.manualRotation;
    if (c.libero)
        l.liberos.push_back(LiberoSlot{qint64(kLibero), {}});
    m.lineups.push_back(l);
    return m;
}

}  // namespace typedtouch
