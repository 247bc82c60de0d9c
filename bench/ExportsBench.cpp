#include "BenchApplication.h"
#include "BenchSupport.h"
#include "PaintTiming.h"

#include "features/stats/StatsExportFlow.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/exports/ExportPicture.h"
#include "logic/exports/StatsPdfExport.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/StatsImagePreview.h"

#include <QFile>
#include <QImage>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {

// Five sets of 120 actions each over a roster of 14, serves and attacks with
// arrows, so the picture has its wide analysis panel with the maps.
Match fiveSetMatchData()
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Olimpia");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.trackTrajectories = true;
    for (qint64 i = 0; i < 14; ++i)
        m.players.emplace_back(i + 1, QStringLiteral("Giocatrice %1").arg(i + 1), int(i + 1));
    for (int set = 1; set <= 5; ++set)
        m.sets.push_back(MatchSet { set, 25, 20 + set, std::nullopt });
    DateTime t = m.date;
    const int actions = 600;
    for (int i = 0; i < actions; ++i) {
        t = t.addMicros(2000000);
        VolleyballAction a;
        a.skill = kAllSkills[size_t((i * 7 + i / 5) % 4)];
        a.evaluation = kAllEvaluations[size_t((i * 5 + i / 3) % 6)];
        a.timestamp = t;
        a.playerId = 1 + (i * 3) % 12;
        a.setId = 1 + i * 5 / actions;
        if (a.skill == Skill::serve || a.skill == Skill::attack)
            a.trajectory = Trajectory { 0.2 + (i % 7) * 0.1, 0.9, 0.1 + (i % 9) * 0.1, 0.15 + (i % 4) * 0.05 };
        m.addAction(a);
    }
    return m;
}

StatsExportSource fiveSetMatch()
{
    const Match m = fiveSetMatchData();
    StatsExportSource source { m };
    for (const MatchSet& s : m.sets)
        source.setNumbers.push_back(s.setNumber);
    return source;
}

// The picture a user saves from the statistics page: the whole match with the
// analysis panel, from the tap on the preview's save button until the file is
// written, through the real path (the statistics page and its analysis panel in a
// window, the export flow's preview, its save: the picture rendered at the export
// pixel ratio, encoded, written through the save dialog). Next to it, in the same
// run and turn about, Qt's own PNG writer encodes the same picture (the same
// pixels, at the same light compression) into a file: what the pixels cost without
// the drawing.
void BM_StatsImageSaveUntilWritten(benchmark::State& state)
{
    benchApplication();
    BenchStorage storage;
    QTemporaryDir dir;
    auto owned = std::make_unique<BenchSaveDialogs>(dir.filePath(QStringLiteral("statistics.png")));
    BenchSaveDialogs* dialogs = owned.get();
    FileDialogs::setInstance(std::move(owned));
    // Italian: the page's language and the one documents are written in.
    const QString language = QStringLiteral("it");

    auto match = std::make_shared<Match>(fiveSetMatchData());
    {
        PageNavigator navigator;
        AppLocale::setContextLanguage(&navigator, language);
        NoticeHost::install(&navigator);
        auto* screen = new StatsTableScreen(match, {}, &navigator);
        AnalysisPanelHost::install(screen, match);
        navigator.setRoot(screen);
        navigator.resize(1280, 800);
        navigator.show();
        const QDeadlineTimer shown(300);
        while (!shown.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        StatsImagePreview* preview = screen->exportFlow()->openImage(std::nullopt, true);
        PaintWatch painted(&navigator);
        if (!preview || !painted.waitPainted(0)) {
            state.SkipWithError("the image preview did not open");
            FileDialogs::setInstance(nullptr);
            return;
        }
        const QSize pixels = ExportRendering::pixelSize(
            preview->content().size(), ExportRendering::pixelRatioFor(preview->content().size()));

        std::vector<double> saves, baselines;
        QImage saved;
        const QString baselinePath = dir.filePath(QStringLiteral("baseline.png"));
        QElapsedTimer clock;
        for (auto _ : state) {
            const double ms = dialogs->clickUntilWritten(preview->saveButton());
            if (ms < 0) {
                state.SkipWithError("the picture was not written");
                break;
            }
            saves.push_back(ms);
            state.SetIterationTime(ms / 1e3);
            QApplication::processEvents();

            if (saved.isNull())
                saved = QImage(dialogs->path());
            clock.start();
            const bool written = saved.save(baselinePath, "png", 80);
            baselines.push_back(elapsedMs(clock));
            if (!written || saved.size() != pixels) {
                state.SkipWithError("the baseline picture was not written at the saved size");
                break;
            }
        }
        const double saveMs = medianOf(saves);
        const double baselineMs = medianOf(baselines);
        state.counters["rounds"] = double(saves.size());
        state.counters["save_ms"] = saveMs;
        state.counters["png_baseline_ms"] = baselineMs;
        state.counters["x_baseline"] = baselineMs > 0 ? saveMs / baselineMs : 0;
        state.counters["width_px"] = pixels.width();
        state.counters["height_px"] = pixels.height();
        state.counters["megapixels"] = double(pixels.width()) * pixels.height() / 1e6;
        state.counters["png_kB"] = double(dialogs->lastBytes()) / 1024;
    }
    FileDialogs::setInstance(nullptr);
}
BENCHMARK(BM_StatsImageSaveUntilWritten)
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

void BM_StatsPdfOfFiveSets(benchmark::State& state)
{
    benchApplication();
    const StatsExportSource source = fiveSetMatch();
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const StatsPdfExport::Result result = StatsPdfExport::build(source, it);
        pages = result.pages;
        bytes = result.bytes ? result.bytes->size() : 0;
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_StatsPdfOfFiveSets)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

} // namespace
