#pragma once

#include "features/stats/StatsCountEditorDialog.h"
#include "logic/stats/StatsEngine.h"
#include "logic/stats/StatsSectionRenderer.h"
#include "logic/tours/ScreenTours.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppLocalizations;
class HintCard;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QScrollBar;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class StatsExportFlow;
class StatsSummaryView;
class StatsTableView;
class TopBar;
struct Match;

// What the callers of the statistics table give besides the match.
struct StatsTableOptions {
    // The sets that get a section, in this order; by default the set number of each
    // of the match's sets in stored order, read afresh at every rebuild.
    std::optional<std::vector<int>> setNumbers;
    std::optional<QString> title; // the bar's title; the report title without one
    std::optional<QColor> headerColor; // the bar's colour; 0xFF263238 without one
    std::optional<QString> excelFileName; // the workbook export's file name
    std::optional<int> captainNumber; // otherwise taken from the active team
    std::optional<int> matchCount; // matches combined; above 0 the panel sums up
    std::optional<int> setCount; // sets combined
    bool backArrow = false; // a page of its own (not a tab of the match page): its bar leads back
};

// What the analysis panel is built from, each time the table is rebuilt.
struct StatsPanelContext {
    const Match& match;
    const StatsTableFigures& figures; // with the played sets and the result flag
    std::optional<bool> resolvedSide; // whether the user's team is the Home side
    const StatsTableOptions& options;
    bool inDetailsSheet = false;
};

// The statistics of one match (or of several combined) as a table: a summary of
// three figures, then one section per set with actions and one for the whole match,
// in a wide layout (table plus the analysis panel beside it) from 860 wide and a
// narrow one below (a frozen name column beside the scrolling data, the panel behind
// a bar at the bottom).
//
// The screen works on the match it is given, which the match page shares with the
// scouting tab: a count corrected in a set section changes that match and saves it
// whole. Everything shown is computed afresh from the match at each rebuild.
class StatsTableScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 860;
    static constexpr int kPanelWidth = 400;
    static constexpr int kAtStartLimit = 4; // sideways scroll below this counts as "at start"
    static constexpr int kNameColumnAnimationMs = 180;
    static constexpr int kBottomBarHeight = 44;
    static constexpr int kPlayerNoticeWidth = 300;
    static constexpr int kPlayerNoticeMs = 2000;

    using PanelFactory = std::function<QWidget*(const StatsPanelContext& context, QWidget* parent)>;

    explicit StatsTableScreen(std::shared_ptr<Match> match, StatsTableOptions options = {}, QWidget* parent = nullptr);
    ~StatsTableScreen() override;

    // The analysis panel beside the wide table and in the details sheet; without a
    // factory the wide layout has no panel column.
    void setAnalysisPanelFactory(PanelFactory factory);

    const Match& match() const { return *match_; }
    const StatsTableOptions& options() const { return options_; }
    const StatsTableFigures& figures() const { return figures_; }
    std::vector<int> setNumbers() const;
    std::optional<int> captainNumber() const { return captainNumber_; }
    std::optional<bool> resolvedSide() const { return resolvedSide_; }
    bool isWideLayout() const;
    bool nameColumnAtStart() const { return atStart_; }

    // The parts a user sees, for the match page and for tests.
    StatsTableView* wideTable() const { return wideTable_; }
    StatsTableView* nameColumn() const { return nameColumn_; }
    StatsTableView* dataTable() const { return dataTable_; }
    StatsSummaryView* summary() const { return summary_; }
    QToolButton* exportButton() const { return exportButton_; }
    QAbstractButton* bottomBar() const { return bottomBar_; }
    QLabel* titleLabel() const { return title_; }
    TopBar* topBar() const { return appBar_; }
    StatsCountEditorDialog* countEditor() const { return editor_; }
    HintCard* hintCard() const { return hintCard_; }
    // What the tour points at: the table of the layout shown, and the analysis panel
    // (the bar that opens it in the narrow layout).
    QWidget* tableAnchor() const;
    QWidget* panelAnchor() const;

    // The screen's coach-mark tour, registered as "table", "table:detail" (with
    // `detailed`) and "table:essential" (with `essential`) while the screen exists.
    // False when the tour was skipped or the screen closed.
    static QCoro::Task<bool> tour(QPointer<StatsTableScreen> screen, bool detailed, bool essential);
    // What the export button opens.
    StatsExportFlow* exportFlow() const { return exportFlow_; }
    // Room kept free beside the table and its panel for a button floating over the
    // screen's left or right edge.
    Q_INVOKABLE void setFloatingRoom(int left, int right);

public Q_SLOTS:
    // The match changed (an action recorded, undone or corrected): computes every
    // figure again and redraws.
    void rebuild();
    // Shows the analysis panel in a sheet at the bottom (narrow layout).
    void openDetailsSheet();
    // The export choice "workbook": offers the match's statistics workbook in the
    // save-file dialog and reports the outcome in a notice (nothing when dismissed).
    void exportWorkbook();

Q_SIGNALS:
    // A count correction changed the match (it was saved, or the save failed and the
    // change stays in memory).
    void matchEdited();
    void exportRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AppLocalizations& texts() const;
    void resolveSideAndCaptain();
    void buildUi();
    void rebuildSections();
    void rebuildNameColumn();
    void rebuildPanel();
    void updateLayoutMode();
    void updateBarForOrientation();
    void syncScroll(QScrollBar* source, QScrollBar* target);
    void onHorizontalScroll(int value);
    void onCountCellTapped(const StatsTableView* view, int sectionIndex, const StatsSectionRenderer::CountCell& cell);
    void onNameDoubleClicked(const StatsTableView* view, int sectionIndex, int playerIndex);
    static bool countsEditable(const StatsSectionFigures& section);
    void applyCount(qint64 playerId, Skill skill, Evaluation rating, int setNumber, int count);
    void showSaveFailedNotice();
    void showPlayerNotice(const QString& text);
    bool landscape() const { return width() > height(); }

    std::shared_ptr<Match> match_;
    StatsTableOptions options_;
    StatsTableFigures figures_;
    std::optional<int> captainNumber_;
    std::optional<bool> resolvedSide_;
    PanelFactory panelFactory_;
    bool atStart_ = true;
    bool syncing_ = false;

    TopBar* appBar_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    StatsSummaryView* summary_ = nullptr;
    QWidget* tableArea_ = nullptr;
    QStackedWidget* layouts_ = nullptr;
    StatsTableView* wideTable_ = nullptr;
    QWidget* wideDivider_ = nullptr;
    QScrollArea* panelColumn_ = nullptr;
    StatsTableView* nameColumn_ = nullptr;
    StatsTableView* dataTable_ = nullptr;
    QAbstractButton* bottomBar_ = nullptr;
    QVariantAnimation* nameWidthAnimation_ = nullptr;
    QPointer<StatsCountEditorDialog> editor_;
    HintCard* hintCard_ = nullptr;
    ScreenTours::Registration tours_;
    StatsExportFlow* exportFlow_ = nullptr;
};
