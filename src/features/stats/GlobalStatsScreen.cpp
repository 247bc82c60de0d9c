/*
 * Merges the given matches into one in-memory match and shows it in an embedded StatsTableScreen
 * with an analysis panel. The table and the panel are handed the same shared match that this
 * screen holds.
 */
#include "features/stats/GlobalStatsScreen.h"

#include "core/Clock.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "l10n/AppLocale.h"
#include "logic/stats/MultiMatchStats.h"

#include <QVBoxLayout>

GlobalStatsScreen::GlobalStatsScreen(std::vector<Match> matches, std::optional<int> captainNumber, QWidget* parent)
    : QWidget(parent)
    , combined_(std::make_shared<Match>(MultiMatchStats::syntheticMatch(matches, Clock::now())))
{
    setObjectName(QStringLiteral("globalStatsScreen"));
    // The counts come from the source list, because the combined match is a single Match however
    // many went into it.
    const int count = int(matches.size());
    StatsTableOptions options;
    options.setNumbers = std::vector<int> {};
    options.title = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this).archGlobalReportTitle();
    options.headerColor = QColor::fromRgba(kHeaderColor);
    options.excelFileName = MultiMatchStats::workbookFileName(count);
    options.captainNumber = captainNumber;
    options.matchCount = count;
    options.setCount = MultiMatchStats::setCount(matches);
    options.backArrow = true;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The options are moved away here, so they must be complete by now; the panel needs the
    // finished table.
    table_ = new StatsTableScreen(combined_, std::move(options), this);
    AnalysisPanelHost::install(table_, combined_);
    layout->addWidget(table_);
}

GlobalStatsScreen::~GlobalStatsScreen() = default;
