// The season report as a coach gets it: the report page opened over a real store
// (it reads the team, every match and every training session), then its PDF action
// until the document is written. Next to it, in the same run and turn about, a plain
// sqlite3 connection reads the same stored texts of the matches, the preference
// file with the team and the sessions is read, and as many bytes as the document
// has are written to a file: what reading and writing the bytes costs.
#include "BenchApplication.h"
#include "BenchSupport.h"
#include "PaintTiming.h"

#include "features/season/SeasonReportScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/ScheduleEvent.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"
#include "widgets/PageNavigator.h"

#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// A club's data folder: the active team with a roster of 14, `matches` scouted
// matches of `actions` actions each (home and away, friendlies, every final
// result) and `sessions` training sessions with the roster's attendance, stored
// the way the application stores them (the matches in the database, the team and
// the sessions in the preference file). The archive has been shown once, as at
// every start, so the matches' summaries are kept beside them.
class ClubHome {
public:
    ClubHome(int matches, int sessions, int actions)
    {
        AppPaths::setDataDirOverride(dir_.path() + QStringLiteral("/data"));
        AppPaths::setConfigDirOverride(dir_.path() + QStringLiteral("/config"));
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(Preferences::defaultFilePath()));
        ok_ = DatabaseManager::init();
        std::optional<TeamProfile> team = ok_ ? TeamsService::create(QStringLiteral("Volley KELM")) : std::nullopt;
        ok_ = ok_ && team;
        if (!ok_)
            return;
        for (int i = 0; i < 14; ++i) {
            TeamPlayer p;
            p.id = QStringLiteral("p%1").arg(i);
            p.firstName = QStringLiteral("Giocatrice");
            p.lastName = QStringLiteral("Numero %1").arg(i + 1);
            p.number = i + 1;
            team->players.append(p);
        }
        team->captainId = QStringLiteral("p3");
        ok_ = TeamsService::save(*team) == WriteResult::saved;

        const std::pair<int, int> results[] = {{3, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 3}, {2, 1}};
        Match match = longMatch(actions);
        match.teamId = team->id;
        const DateTime first = match.date;
        ok_ = ok_ && DatabaseManager::execForTests("BEGIN");
        for (int i = 0; ok_ && i < matches; ++i) {
            match.id.reset();
            match.uid.reset();
            match.date = first.addDays(-3 * i);
            const bool away = i % 3 == 0;
            const QString opponent = QStringLiteral("Avversario %1").arg(i % 24);
            match.ourTeamName = away ? opponent : team->teamName;
            match.opponentName = away ? team->teamName : opponent;
            match.myTeamIsHome = !away;
            match.isFriendly = i % 7 == 0;
            const auto [won, lost] = results[std::size_t(i) % std::size(results)];
            match.sets.clear();
            int set = 0;
            for (int w = 0; w < won; ++w)
                match.sets.push_back(away ? MatchSet{++set, 18, 25, std::nullopt} : MatchSet{++set, 25, 18, std::nullopt});
            for (int l = 0; l < lost; ++l)
                match.sets.push_back(away ? MatchSet{++set, 25, 21, std::nullopt} : MatchSet{++set, 21, 25, std::nullopt});
            ok_ = DatabaseManager::saveMatch(match) == WriteResult::saved;
        }
        ok_ = DatabaseManager::execForTests(ok_ ? "COMMIT" : "ROLLBACK") && ok_;

        QList<ScheduleEvent> events;
        for (int i = 0; i < sessions; ++i) {
            ScheduleEvent e;
            e.id = QStringLiteral("e%1").arg(i);
            e.type = i % 5 == 0 ? EventType::weights : EventType::training;
            e.date = first.addDays(-2 * i);
            e.teamId = team->id;
            for (int p = 0; p < 14; ++p)
                e.attendances.append(PlayerAttendance{QStringLiteral("p%1").arg(p), AttendanceStatus((i + p) % 4)});
            events.append(e);
        }
        ok_ = ok_ && ScheduleService::saveAll(events) == WriteResult::saved;
        ok_ = ok_ && int(DatabaseManager::getMatchSummariesOfActiveTeam().size()) == matches;
    }

    ~ClubHome()
    {
        DatabaseManager::close();
        Preferences::setStore(nullptr);
        AppPaths::setDataDirOverride({});
        AppPaths::setConfigDirOverride({});
    }

    bool ok() const { return ok_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

// The baseline's reading: on a connection of its own, the stored text the report
// reads for each match (its kept summary, else the match itself), and the whole
// preference file. Returns the bytes read, or -1.
qint64 readStoredTexts()
{
    qint64 bytes = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QByteArrayLiteral("SELECT m.id, COALESCE(c.card, m.data) FROM matches m LEFT JOIN match_cards c "
                                             "ON c.id = m.id AND c.rule = ")
        + QByteArray::number(MatchCards::kRule);
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 1);
            bytes += text ? sqlite3_column_bytes(stmt, 1) : 0;
        }
    } else {
        bytes = -1;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile preferences(Preferences::defaultFilePath());
    if (bytes < 0 || !preferences.open(QIODevice::ReadOnly))
        return -1;
    return bytes + preferences.readAll().size();
}

bool writeBytes(const QString& path, qint64 size)
{
    const QByteArray bytes(size, 'x');
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Sizes: one team's season (40 matches: league, cup and friendlies, with 30
// sessions), and a big club's team whose archive holds years of matches (300
// matches, 220 sessions): the report covers every match the active team has
// stored, not one season's. Each match has 600 actions, a match scouted touch by
// touch over four sets.
static void BM_SeasonReportOpenedAndPdfWritten(benchmark::State& state)
{
    benchApplication();
    ClubHome home(int(state.range(0)), int(state.range(1)), benchSize(600, 60));
    if (!home.ok()) {
        state.SkipWithError("the club's data could not be stored");
        return;
    }
    auto owned = std::make_unique<BenchSaveDialogs>(home.filePath(QStringLiteral("report.pdf")));
    BenchSaveDialogs* dialogs = owned.get();
    FileDialogs::setInstance(std::move(owned));
    {
        PageNavigator navigator;
        AppLocale::setContextLanguage(&navigator, QStringLiteral("it"));
        navigator.setRoot(new QLabel(QStringLiteral("archive")));
        navigator.resize(1024, 700);
        navigator.show();
        QApplication::processEvents();

        std::vector<double> opens, pdfs, totals, baselines;
        QElapsedTimer clock;
        for (auto _ : state) {
            // Opened from the archive: the page reads the stores once it is on screen.
            PaintWatch painted(&navigator);
            int paintsAtLoad = -1;
            clock.start();
            auto* page = new SeasonReportScreen(&navigator);
            QObject::connect(page, &SeasonReportScreen::reloaded, page, [&] { paintsAtLoad = painted.paints(); });
            navigator.push(page);
            if (!processEventsUntil([&] { return paintsAtLoad >= 0 && painted.paints() > paintsAtLoad; })
                || page->view() != SeasonReportScreen::View::loaded) {
                state.SkipWithError("the report did not show");
                break;
            }
            const double openMs = elapsedMs(clock);

            const double pdfMs = dialogs->clickUntilWritten(page->pdfButton());
            if (pdfMs < 0) {
                state.SkipWithError("the PDF was not written");
                break;
            }
            opens.push_back(openMs);
            pdfs.push_back(pdfMs);
            totals.push_back(openMs + pdfMs);
            state.SetIterationTime((openMs + pdfMs) / 1e3);
            navigator.pop();
            QApplication::processEvents();

            clock.start();
            const bool baselineOk = readStoredTexts() > 0
                && writeBytes(home.filePath(QStringLiteral("baseline.bin")), dialogs->lastBytes());
            baselines.push_back(elapsedMs(clock));
            if (!baselineOk) {
                state.SkipWithError("the baseline could not read or write");
                break;
            }
        }
        const double totalMs = medianOf(totals);
        const double baselineMs = medianOf(baselines);
        state.counters["rounds"] = double(totals.size());
        state.counters["open_ms"] = medianOf(opens);
        state.counters["pdf_ms"] = medianOf(pdfs);
        state.counters["total_ms"] = totalMs;
        state.counters["baseline_ms"] = baselineMs;
        state.counters["x_baseline"] = baselineMs > 0 ? totalMs / baselineMs : 0;
        state.counters["pdf_kB"] = double(dialogs->lastBytes()) / 1024;
        state.counters["stored_kB"] = double(readStoredTexts()) / 1024;
    }
    FileDialogs::setInstance(nullptr);
}
BENCHMARK(BM_SeasonReportOpenedAndPdfWritten)
    ->Apply([](benchmark::internal::Benchmark* b) {
        // The quick pass only checks that the report is written, on the smaller season.
        b->Args({benchSize(40, 4), benchSize(30, 3)});
        if (!benchSmoke())
            b->Args({300, 220});
    })
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);
