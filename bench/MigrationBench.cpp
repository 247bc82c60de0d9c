// The first start after an upgrade: the four one-time migrations over 300 stored
// matches of 600 actions, with their flags not yet set. Baseline: each step reading
// and decoding every match on its own, as the steps did before they shared one read.
#include "BenchSupport.h"
#include "app/InitServices.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OneTimeMigrations.h"
#include "logic/persistence/TeamsService.h"
#include "models/Match.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 300 matches of 600 actions; a handful in the quick pass.
int matchCount() { return benchSize(300, 3); }
int actionCount() { return benchSize(600, 20); }

// A live-scouted match as an older version stored it: no team, no side, no uid
// (`linked` false), or one that already has all three.
QByteArray storedDocument(int index, bool linked, const QString& teamId)
{
    Match m;
    m.ourTeamName = index % 2 ? QStringLiteral("Volley KELM") : QStringLiteral("Rivals %1").arg(index);
    m.opponentName = index % 2 ? QStringLiteral("Rivals %1").arg(index) : QStringLiteral("Volley KELM");
    m.date = DateTime::fromParts(2020 + index / 100, 1 + index % 12, 1 + index % 28, 20, 30);
    m.liveScouting = true;
    if (linked) {
        m.teamId = teamId;
        m.myTeamIsHome = index % 2 == 1;
        m.uid = Match::newUid();
    }
    for (int i = 0; i < 12; ++i)
        m.players.emplace_back(1731612665000000 + i, QStringLiteral("Player %1").arg(i), i + 1);
    for (int s = 1; s <= 4; ++s)
        m.sets.push_back(MatchSet{s, 25, 18, std::nullopt});
    DateTime t = m.date;
    for (int i = 0; i < actionCount(); ++i) {
        t = t.addMicros(1700123);
        VolleyballAction a;
        a.skill = kAllSkills[size_t(i % 4)];
        a.evaluation = kAllEvaluations[size_t(i % 6)];
        a.timestamp = t;
        a.playerId = m.players[size_t(i % 12)].id;
        a.setId = 1 + i * 4 / actionCount();
        a.zone = 1 + i % 6;
        m.addAction(std::move(a));
    }
    return json::dump(m.toJson()).toUtf8();
}

// A database file of stored matches made once per data set, copied in before each
// iteration together with fresh preferences holding one team.
class UpgradeFixture {
public:
    explicit UpgradeFixture(bool linked)
    {
        AppPaths::setDataDirOverride(dir_.filePath(QStringLiteral("data")));
        AppPaths::setConfigDirOverride(dir_.filePath(QStringLiteral("config")));
        installPreferences();
        DatabaseManager::init();
        const QString teamId = *TeamsService::activeId();
        DatabaseManager::execForTests("BEGIN");
        for (int i = 0; i < matchCount(); ++i)
            DatabaseManager::insertRawRowForTests(QStringLiteral("2024-01-01"), storedDocument(i, linked, teamId));
        DatabaseManager::execForTests("COMMIT");
        DatabaseManager::close();
        QFile::copy(DatabaseManager::filePath(), dir_.filePath(QStringLiteral("stored.db")));
    }

    ~UpgradeFixture()
    {
        DatabaseManager::close();
        Preferences::setStore(nullptr);
        AppPaths::setDataDirOverride({});
        AppPaths::setConfigDirOverride({});
    }

    // The state of the first start: the stored file, no migration flag.
    void reset()
    {
        DatabaseManager::close();
        QFile::remove(DatabaseManager::filePath());
        QFile::copy(dir_.filePath(QStringLiteral("stored.db")), DatabaseManager::filePath());
        installPreferences();
    }

private:
    void installPreferences()
    {
        Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
        TeamsService::create(QStringLiteral("Volley KELM"));
    }

    QTemporaryDir dir_;
};

void report(benchmark::State& state)
{
    state.counters["matches"] = matchCount();
    state.counters["actions"] = actionCount();
}

// The steps as the start-up runs them, sharing one read of the matches.
void BM_UpgradeMigrationsOnePass(benchmark::State& state)
{
    UpgradeFixture fixture(state.range(0) != 0);
    const InitServices services = InitServices::standard();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
        services.openDatabase();
        benchmark::DoNotOptimize(services.teamLinkMigration().matches);
        benchmark::DoNotOptimize(services.matchSideMigration());
        benchmark::DoNotOptimize(services.liveAwayScoreMigration());
        benchmark::DoNotOptimize(services.matchUidMigration());
    }
    report(state);
}
// 1: matches already linked (only the reads cost); 0: every match needs a save.
BENCHMARK(BM_UpgradeMigrationsOnePass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

// Baseline: each step reads every match again.
void BM_UpgradeMigrationsReadPerStep(benchmark::State& state)
{
    UpgradeFixture fixture(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
        DatabaseManager::init();
        benchmark::DoNotOptimize(TeamLinkMigration::run().matches);
        benchmark::DoNotOptimize(MatchSideMigration::run());
        benchmark::DoNotOptimize(LiveAwayScoreMigration::run());
        benchmark::DoNotOptimize(MatchUidMigration::run());
    }
    report(state);
}
BENCHMARK(BM_UpgradeMigrationsReadPerStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

} // namespace
