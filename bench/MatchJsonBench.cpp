#include "BenchSupport.h"
#include "core/Json.h"
#include "logic/persistence/MatchFigures.h"
#include "models/Match.h"
#include "models/MatchTextWriter.h"

#include <benchmark/benchmark.h>

namespace {

// A live-scouted match of five sets: 12 players and `count` actions, every third
// one with a trajectory, zones and rotations on all of them, some point events and
// a lineup per set.
Match scoutedMatch(int count)
{
    Match m;
    m.id = 7;
    m.uid = Match::newUid();
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Opponents");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.liveScouting = true;
    m.trackTrajectories = true;
    m.myTeamIsHome = true;
    for (int i = 0; i < 12; ++i)
        m.players.emplace_back(1731612665000000 + i, QStringLiteral("Player %1").arg(i), i + 1,
                               QStringList{i % 4 == 0 ? QStringLiteral("Centrale") : QStringLiteral("Banda")});
    for (int s = 1; s <= 5; ++s) {
        m.sets.push_back(MatchSet{s, 25, 20 + s, std::nullopt});
        Lineup l;
        l.setId = s;
        l.start = {m.players[0].id, m.players[1].id, m.players[2].id,
                   m.players[3].id, m.players[4].id, m.players[5].id};
        l.liberos = {LiberoSlot{m.players[11].id, {}}};
        m.lineups.push_back(l);
    }
    DateTime t = m.date;
    for (int i = 0; i < count; ++i) {
        t = t.addMicros(1700123);
        VolleyballAction a;
        a.skill = kAllSkills[size_t(i % 4)];
        a.evaluation = kAllEvaluations[size_t(i % 6)];
        a.timestamp = t;
        a.playerId = m.players[size_t(i % 12)].id;
        a.setId = 1 + i * 5 / count;
        a.zone = 1 + i % 6;
        a.rotationIndex = i % 6;
        if (i % 3 == 0) {
            a.trajectory = Trajectory{0.1 + (i % 7) * 0.1, 0.9, 0.25, 0.125 * (i % 8)};
            a.serveType = ServeType::jumpSpin;
        }
        m.addAction(std::move(a));
        if (i % 10 == 0)
            m.genericEvents.push_back(GenericEvent{GenericKind::oppError, t.addMicros(1), 1 + i * 5 / count, {}});
    }
    return m;
}

// The start-up path: stored text to Match.
void BM_MatchDecode(benchmark::State& state)
{
    const QByteArray text = json::dump(scoutedMatch(int(state.range(0))).toJson()).toUtf8();
    for (auto _ : state) {
        const Match m = Match::fromJsonText(text);
        benchmark::DoNotOptimize(m.allActions.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_MatchDecode)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

// Baseline: the same text with one escaped letter in a name, which the one-pass
// reader leaves to the general one (a tree of everything but allActions).
// What the fill keeps of one stored text, its figures and shots encoded: counted as
// the text is read, beside the whole match decoded and counted as it was before, and
// the bare walk over the same bytes (a copy of them) as the floor.
void figuresOf(benchmark::State& state, const QByteArray& text, bool whole)
{
    for (auto _ : state) {
        const std::optional<MatchFigures> figures
            = whole ? std::optional<MatchFigures>(MatchFigures::of(Match::fromJsonText(text))) : MatchFigures::ofText(text);
        const QByteArray kept = figures->encode() + figures->encodeShots();
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void figuresOfText(benchmark::State& state, bool whole)
{
    figuresOf(state, MatchTextWriter::write(scoutedMatch(int(state.range(0)))), whole);
}

void BM_FiguresOfText(benchmark::State& state) { figuresOfText(state, false); }
BENCHMARK(BM_FiguresOfText)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

void BM_FiguresOfWholeMatch(benchmark::State& state) { figuresOfText(state, true); }
BENCHMARK(BM_FiguresOfWholeMatch)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

// One row of the archive the fill benchmark keeps figures for (a long season match
// without shots, about 240 KB), as the fill counts it; BM_StoredTextCopy is the floor.
void BM_FiguresOfArchiveRow(benchmark::State& state)
{
    figuresOf(state, MatchTextWriter::write(longMatch(int(state.range(0)))), false);
}
BENCHMARK(BM_FiguresOfArchiveRow)->Arg(benchSize(1050, 100))->Unit(benchmark::kMicrosecond);

void BM_StoredTextCopy(benchmark::State& state)
{
    const QByteArray text = MatchTextWriter::write(scoutedMatch(int(state.range(0))));
    for (auto _ : state) {
        QByteArray copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_StoredTextCopy)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

void BM_MatchDecodeGeneral(benchmark::State& state)
{
    Match match = scoutedMatch(int(state.range(0)));
    match.players[0].name = QStringLiteral("PlayerX0");
    QByteArray text = json::dump(match.toJson()).toUtf8();
    text.replace("PlayerX0", "Player\\u0030");
    if (Match::fromJsonText(text).players[0].name != QStringLiteral("Player0")) {
        state.SkipWithError("the escape did not reach the reader");
        return;
    }
    for (auto _ : state) {
        const Match m = Match::fromJsonText(text);
        benchmark::DoNotOptimize(m.allActions.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MatchDecodeGeneral)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

// Parsing the whole tree first (as for outside text) and reading it.
void BM_MatchDecodeViaTree(benchmark::State& state)
{
    const QByteArray text = json::dump(scoutedMatch(int(state.range(0))).toJson()).toUtf8();
    for (auto _ : state) {
        const Match m = Match::fromJson(*json::parse(text));
        benchmark::DoNotOptimize(m.allActions.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MatchDecodeViaTree)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

void BM_MatchEncode(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        const QString text = json::dump(m.toJson());
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_MatchEncode)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

// The direct writer the store uses; BM_MatchEncode above is its baseline.
void BM_MatchEncodeDirect(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray text = MatchTextWriter::write(m);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_MatchEncodeDirect)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

// Copying a match clones every action (screens work on copies).
void BM_MatchCopy(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state) {
        Match copy = m;
        benchmark::DoNotOptimize(copy.allActions.data());
    }
}
BENCHMARK(BM_MatchCopy)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond);

} // namespace
