#include "logic/persistence/KeptTextScanner.h"

#include "logic/persistence/MatchCards.h"
#include "logic/persistence/MatchFigures.h"
#include "models/Match.h"
#include "models/MatchTestDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The kept bytes of real matches: summaries of every field's shape, figures of every
// player's shape (zones, time on court, names beyond ASCII), as the store writes them.
struct Kept {
    std::string name;
    QByteArray card;
    QByteArray figures;
    bool plain;  // no escapes: read without the full decoders
};

std::vector<Kept> keptRows()
{
    std::vector<Kept> out;
    const auto add = [&out](std::string name, const Match& match, bool plain = true) {
        out.push_back(
            { std::move(name), MatchCards::encode(MatchSummary::of(match)), MatchFigures::of(match).encode(), plain });
    };
    add("the full document", Match::fromJsonText(kFullMatchDocument));
    add("a fixture never played", Match::fromJsonText(kMinimalMatchDocument));
    const Match scouted = scoutedMatch();
    add("names with a quote, a backslash and a tab", scouted, false);

    Match odd = scouted;
    odd.ourTeamName = QStringLiteral("Volley Zoë 🏐");
    odd.opponentName = QStringLiteral("北京 Team");
    odd.players[0].name = QStringLiteral("Müller-Łukasz");
    odd.players[1].name.clear();
    odd.players[1].number = -3;
    odd.players[2].id = -1731612665123456;
    odd.teamId = QStringLiteral("t-1");
    odd.eventId = QStringLiteral("e-9");
    odd.videoUrl = QStringLiteral("https://video.example/m?id=1&t=0");
    odd.myTeamIsHome = false;
    odd.isFriendly = true;
    odd.sets.push_back(MatchSet { 3, 0, 0, QStringLiteral("rinviato") });
    odd.date = DateTime::fromParts(1999, 12, 31, 23, 59, 59, 999999, true);
    add("every optional field, names beyond ASCII", odd);

    Match bare;
    bare.ourTeamName = QStringLiteral("A");
    bare.date = DateTime::fromParts(2025, 1, 2);
    add("no players, no sets", bare);
    return out;
}

// What the full decoders give, and what the plain read gives: the same, or nothing
// from the plain read.
void expectSameOrDeclined(const std::string& text)
{
    const std::string_view view(text);
    if (const std::optional<MatchSummary> card = KeptTextScanner::card(view)) {
        const std::optional<MatchSummary> full = MatchCards::decode(view);
        ASSERT_TRUE(full.has_value()) << text;
        EXPECT_EQ(*card, *full) << text;
    }
    if (const std::optional<MatchFigures> figures = KeptTextScanner::figures(view)) {
        const std::optional<MatchFigures> full = MatchFigures::decode(view);
        ASSERT_TRUE(full.has_value()) << text;
        EXPECT_EQ(*figures, *full) << text;
    }
}

} // namespace

// The store's own bytes are read plainly, to exactly what the full decoders give.
TEST(KeptTextScannerTest, TheStoresOwnBytesReadAsTheFullDecodersReadThem)
{
    for (const Kept& row : keptRows()) {
        SCOPED_TRACE(row.name);
        const std::string_view card(row.card.constData(), size_t(row.card.size()));
        const std::string_view figures(row.figures.constData(), size_t(row.figures.size()));
        ASSERT_TRUE(MatchCards::decode(card).has_value());
        ASSERT_TRUE(MatchFigures::decode(figures).has_value());
        if (!row.plain) {
            EXPECT_FALSE(KeptTextScanner::card(card).has_value());
            EXPECT_FALSE(KeptTextScanner::figures(figures).has_value());
            continue;
        }
        const std::optional<MatchSummary> scannedCard = KeptTextScanner::card(card);
        ASSERT_TRUE(scannedCard.has_value()) << row.card.toStdString();
        EXPECT_EQ(*scannedCard, *MatchCards::decode(card));
        const std::optional<MatchFigures> scannedFigures = KeptTextScanner::figures(figures);
        ASSERT_TRUE(scannedFigures.has_value()) << row.figures.toStdString();
        EXPECT_EQ(*scannedFigures, *MatchFigures::decode(figures));
    }
    const std::optional<MatchFigures> odd = KeptTextScanner::figures(keptRows()[3].figures.toStdString());
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->players[0].name, QStringLiteral("Müller-Łukasz"));
    EXPECT_EQ(odd->players[1].number, -3);
    EXPECT_EQ(odd->players[2].id, -1731612665123456);
}

// Bytes outside the writer's plain form are left to the full decoders, whatever they
// make of them: spaces, escapes, fractions, numbers of other forms, bytes that are not
// UTF-8, a date out of range, a zone given twice, a text cut short.
TEST(KeptTextScannerTest, OtherFormsAreLeftToTheFullDecoders)
{
    const Match full = Match::fromJsonText(kFullMatchDocument);
    const std::string card = MatchCards::encode(MatchSummary::of(full)).toStdString();
    const std::string figures = MatchFigures::of(full).encode().toStdString();
    const std::string micros = std::to_string(full.date.microsOfDay());
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string name = "\"Anna Rossi\"";
    struct Case {
        std::string text;
        bool declined;  // the plain read gives nothing (the full decoder decides)
    };
    const std::vector<Case> cases {
        { " " + figures, true },
        { figures + "\n", true },
        { "\xEF\xBB\xBF" + figures, true },
        { replaced(figures, name, "\"Anna\\u0020Rossi\""), true },
        { replaced(figures, name, "\"Anna \\\"R\\\"\""), true },
        { replaced(figures, name, "\"Anna\tRossi\""), true },
        { replaced(figures, name, "\"Anna \xC3\""), true },
        { replaced(figures, name, "\"\xC0\xAF\""), true },
        { replaced(figures, name, "\"\xED\xA0\x80\""), true },
        { replaced(figures, name, "\"\xF4\x90\x80\x80\""), true },
        { replaced(figures, name, "\"\xF0\x9F\x8F\x90\""), false },
        { replaced(figures, ",[[", ",[[1.0,"), true },
        { replaced(figures, ",[[", ",[[1e2,"), true },
        { replaced(figures, ",[[", ",[[-0,"), true },
        { replaced(figures, ",[[", ",[[01,"), true },
        { replaced(figures, ",[[", ",[[12345678901234567890,"), true },
        { replaced(figures, "[[", "[ ["), true },
        { replaced(figures, "[[", "[{\"a\":1},["), true },
        { figures.substr(0, figures.size() - 1), true },
        { figures + ",", true },
        { "[]", false },
        { "", true },
        { replaced(card, "," + micros + ",", ",86400000000,"), true },
        { replaced(card, "," + micros + ",", ",-1,"), true },
        { replaced(card, "\"Volley Zoë\"", "null"), true },
        { replaced(card, "\"Volley Zoë\"", "\"Volley Zo\\u00eb\""), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view view(c.text);
        EXPECT_EQ(!KeptTextScanner::figures(view) && !KeptTextScanner::card(view), c.declined);
        expectSameOrDeclined(c.text);
    }

    // A zone given twice keeps its last tally, as the full decoder keeps it.
    const std::string twice = "[[1,\"A\",2,3,0,0,[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0]],"
                              "[[4,[1,0,0,0,0,0]],[4,[0,2,0,0,0,0]]],1,5]]";
    const std::optional<MatchFigures> zones = KeptTextScanner::figures(twice);
    ASSERT_TRUE(zones.has_value());
    EXPECT_EQ(zones->players[0].zoneAttacks.at(4), (PlayerFigures::Tally { 0, 2, 0, 0, 0, 0 }));
    expectSameOrDeclined(twice);
}

// Every byte of every kept row removed, doubled or replaced by a byte that matters to
// the form: the plain read either gives nothing or exactly the full decoder's answer.
TEST(KeptTextScannerTest, EveryDamagedRowIsReadAsTheFullDecodersReadIt)
{
    const std::string replacements = "0179-,[]\"n tf.e\\\x01\xC3\xA9\xFF";
    int read = 0;
    for (const Kept& row : keptRows()) {
        for (const QByteArray& bytes : { row.card, row.figures }) {
            const std::string text = bytes.toStdString();
            for (size_t at = 0; at < text.size(); ++at) {
                std::vector<std::string> damaged { text.substr(0, at) + text.substr(at + 1),
                    text.substr(0, at + 1) + text.substr(at), text.substr(0, at) };
                for (char c : replacements)
                    damaged.push_back(text.substr(0, at) + c + text.substr(at + 1));
                for (const std::string& d : damaged) {
                    read += KeptTextScanner::card(d) || KeptTextScanner::figures(d);
                    expectSameOrDeclined(d);
                    if (::testing::Test::HasFailure())
                        return;
                }
            }
        }
    }
    // Damage inside a number or a name still reads, as it does in full.
    EXPECT_GT(read, 1000);
}
