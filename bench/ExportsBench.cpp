#include "BenchApplication.h"
#include "l10n/AppLocalizations.h"
#include "logic/exports/ExportPicture.h"
#include "logic/exports/StatsImageLayout.h"
#include "logic/exports/StatsPdfExport.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Five sets of 120 actions each over a roster of 14, serves and attacks with
// arrows, so the picture has its wide analysis panel with the maps.
StatsExportSource fiveSetMatch()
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
    StatsExportSource source { m };
    for (const MatchSet& s : m.sets)
        source.setNumbers.push_back(s.setNumber);
    return source;
}

// The statistics layout in a frame of exactly 1277 x 900.
class Frame : public ExportPicture {
public:
    explicit Frame(const ExportPicture& inner)
        : inner_(inner)
    {
    }
    QSizeF size() const override { return QSizeF(1277, 900); }
    void paint(QPainter& painter) const override
    {
        painter.setClipRect(QRectF(QPointF(0, 0), size()));
        inner_.paint(painter);
    }

private:
    const ExportPicture& inner_;
};

void BM_StatsImagePng1277x900AtRatio3(benchmark::State& state)
{
    benchApplication();
    const StatsExportSource source = fiveSetMatch();
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    const StatsImageLayout layout(source, { 2, false }, it, it);
    const Frame frame(layout);
    const qreal ratio = ExportRendering::pixelRatioFor(frame.size());
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray png = ExportRendering::encodePng(ExportRendering::render(frame, ratio));
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["ratio"] = ratio;
    state.counters["png_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_StatsImagePng1277x900AtRatio3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
BENCHMARK(BM_StatsPdfOfFiveSets)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
