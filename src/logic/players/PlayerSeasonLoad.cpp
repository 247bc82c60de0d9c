#include "logic/players/PlayerSeasonLoad.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/KeptMatchRead.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/StoredMatchWalk.h"
#include "models/TeamPlayer.h"

#include <QDebug>
#include <QDir>

namespace {

// What a worker needs to count the active team's season without the stores.
struct SeasonSource {
    QString databasePath;
    QString teamId;
    QList<ScheduleEvent> events;
    std::optional<TeamProfile> team;

    QString teamName() const { return team ? team->teamName : QString(); }

    // Nothing when the stores answer at once anyway: demo matches live in memory, a
    // device without an active team has no season, and an archive the interface
    // could not open is reported by the stores' own read.
    static std::optional<SeasonSource> current()
    {
        if (DemoMode::active() || !DatabaseManager::isOpen())
            return std::nullopt;
        std::optional<QString> teamId = TeamsService::activeId();
        if (!teamId)
            return std::nullopt;
        return SeasonSource { DatabaseManager::filePath(), *teamId, ScheduleService::loadForActiveTeam(),
            TeamsService::loadActive() };
    }
};

// Counts the season with the fold `makeFold` gives for it (add each played match's
// summary and kept figures, then finish) on a worker and answers on the context's
// thread. A walk that cannot
// read the file leaves it to the stores' own read, which names the failure as the
// pages always did. `prepare`, when given, runs over the answer before it is handed
// back: on the worker after a walk, on the calling thread after a read at once.
template <class Answer, class MakeFold>
void foldSeason(QObject* context, MakeFold makeFold, std::function<Answer(const AppLocalizations&)> read,
    std::function<void(Answer)> done, std::function<void(const Answer&)> prepare = {})
{
    const auto readAtOnce = [read = std::move(read), prepare](const AppLocalizations& texts) {
        Answer answer = read(texts);
        if (prepare)
            prepare(answer);
        return answer;
    };
    std::optional<SeasonSource> source = SeasonSource::current();
    if (!source) {
        done(readAtOnce(AppLocale::textsOf(context)));
        return;
    }
    auto fold = makeFold(*source);
    // The answer, and whether some matches had no kept figures to count from.
    using Counted = std::pair<Answer, bool>;
    StoredMatchWalk::answer<std::optional<Counted>>(
        context,
        [source = std::move(*source), fold = std::move(fold), prepare](const std::atomic_bool& stop) mutable
            -> std::optional<Counted> {
            const KeptMatchRead::Result read = KeptMatchRead::forEach(source.databasePath,
                { source.teamId, true, true, fold.kShots }, [&fold](const KeptMatchRead::Row& row) { fold.add(row); },
                stop);
            if (!read.done()) {
                if (read.outcome == KeptMatchRead::Result::Outcome::failed)
                    qWarning().noquote() << "Season read on a worker failed: " + read.error;
                return std::nullopt;
            }
            Counted counted { std::move(fold).finish(source), read.fromText > 0 };
            if (prepare)
                prepare(counted.first);
            return counted;
        },
        // Called only while the context lives.
        [context, readAtOnce = std::move(readAtOnce), done = std::move(done)](std::optional<Counted> answer) {
            if (answer && answer->second)
                MatchCardFill::buildFigures();  // the next opening reads them kept
            done(answer ? std::move(answer->first) : readAtOnce(AppLocale::textsOf(context)));
        });
}

// The seasons of some roster players, counted side by side in one walk.
struct PlayersFold {
    static constexpr bool kShots = true;  // the shot map
    QList<TeamPlayer> players;
    std::vector<PlayerStatsData::Builder> builders;

    void add(const KeptMatchRead::Row& match)
    {
        for (PlayerStatsData::Builder& builder : builders)
            builder.add(match.summary, *match.figures);
    }

    std::vector<PlayerSeasonLoad> finish(const SeasonSource& source) &&
    {
        std::vector<PlayerSeasonLoad> loads;
        for (qsizetype i = 0; i < players.size(); ++i)
            loads.push_back({ std::move(builders[size_t(i)]).finish(source.events, players[i].id), QString() });
        return loads;
    }
};

std::vector<PlayerSeasonLoad> seasonsOf(const SeasonRecords& records, const QList<TeamPlayer>& players)
{
    std::vector<PlayerSeasonLoad> loads;
    for (const TeamPlayer& player : players) {
        PlayerSeasonLoad load;
        load.error = records.error;
        if (records.ok())
            load.data = PlayerStatsData::build(records.matches, records.events, player.number, player.id,
                records.team ? records.team->teamName : QString());
        loads.push_back(std::move(load));
    }
    return loads;
}

struct RosterFold {
    static constexpr bool kShots = false;
    PlayerAggregate::Builder builder;

    void add(const KeptMatchRead::Row& match) { builder.add(*match.figures); }
    TeamSeasonLoad finish(const SeasonSource& source) && { return { std::move(builder).finish(source.events), {} }; }
};

} // namespace

SeasonRecords SeasonRecords::read(const AppLocalizations& texts)
{
    SeasonRecords records;
    records.matches = DatabaseManager::getPlayedMatchesOfActiveTeam();
    // Demo matches come from memory and never fail; the flag may still be left
    // from an earlier read of the file.
    if (!DemoMode::active() && DatabaseManager::lastReadFailed()) {
        records.matches.clear();
        records.error = DatabaseManager::damaged()
            ? texts.archDatabaseDamaged(QDir::toNativeSeparators(DatabaseManager::filePath()))
            : texts.archDatabaseUnavailable();
        return records;
    }
    records.events = ScheduleService::loadForActiveTeam();
    records.team = TeamsService::loadActive();
    return records;
}

PlayerSeasonLoad PlayerSeasonLoad::run(const TeamPlayer& player, const AppLocalizations& texts)
{
    return std::move(seasonsOf(SeasonRecords::read(texts), { player }).front());
}

void PlayerSeasonLoad::start(QObject* context, const QList<TeamPlayer>& players,
    std::function<void(std::vector<PlayerSeasonLoad>)> done)
{
    foldSeason<std::vector<PlayerSeasonLoad>>(
        context,
        [players](const SeasonSource& source) {
            PlayersFold fold { players, {} };
            for (qsizetype i = 0; i < players.size(); ++i)
                fold.builders.emplace_back(players[i].number, source.teamName());
            return fold;
        },
        [players](const AppLocalizations& texts) { return seasonsOf(SeasonRecords::read(texts), players); },
        std::move(done));
}

TeamSeasonLoad TeamSeasonLoad::run(const QList<TeamPlayer>& roster, const AppLocalizations& texts)
{
    const SeasonRecords records = SeasonRecords::read(texts);
    if (!records.ok())
        return { {}, records.error };
    return { PlayerAggregate::buildAll(records.matches, records.events, roster), {} };
}

void TeamSeasonLoad::start(QObject* context, const QList<TeamPlayer>& roster, std::function<void(TeamSeasonLoad)> done,
    std::function<void(const TeamSeasonLoad&)> prepare)
{
    foldSeason<TeamSeasonLoad>(
        context, [roster](const SeasonSource&) { return RosterFold { PlayerAggregate::Builder(roster) }; },
        [roster](const AppLocalizations& texts) { return run(roster, texts); }, std::move(done), std::move(prepare));
}
