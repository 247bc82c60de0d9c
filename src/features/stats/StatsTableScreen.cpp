/*
 * Builds the statistics screen and keeps it in step with its match. rebuild computes figures_
 * once, and the summary, the table sections and the analysis panel are then made from them. Wide
 * and narrow layouts both exist all the time as pages of one stack, and the width of the table
 * area picks the page. In the narrow page two views scroll together, guarded by syncing_, while
 * atStart_ decides how wide the names are. A tapped count goes through the editor dialog to
 * applyCount, which changes the shared match and rebuilds everything.
 */
#include "features/stats/StatsTableScreen.h"

#include "core/AppIcon.h"
#include "features/stats/StatsCountEditorDialog.h"
#include "features/stats/StatsExportFlow.h"
#include "features/stats/StatsSummaryView.h"
#include "features/stats/StatsTableView.h"
#include "l10n/AppLocale.h"
#include "logic/exports/ExportService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "models/MatchScore.h"
#include "logic/stats/ManualCountEdit.h"
#include "logic/stats/StatsSummaryRenderer.h"
#include "models/Match.h"
#include "widgets/BottomSheet.h"
#include "widgets/HintCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTimer>

#include <QAbstractButton>
#include <QDialog>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr QRgb kDefaultHeader = 0xFF263238;
constexpr QRgb kDividerColor = 0xFFCFD8DC;
constexpr QRgb kBarColor = 0xFF263238;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kSaveFailedColor = 0xFFB71C1C;
constexpr int kBarHeight = 56;
constexpr int kBarHeightLandscape = 40;

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

QWidget* verticalDivider(QWidget* parent)
{
    // A plain child widget paints no background of its own, so auto-fill is switched on to make
    // the palette's window colour appear as the line.
    auto* line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, rgb(kDividerColor));
    line->setPalette(palette);
    return line;
}

// The bar under the narrow table that opens the analysis panel.
class BottomBar : public QAbstractButton {
public:
    explicit BottomBar(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedHeight(StatsTableScreen::kBottomBarHeight);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(320, StatsTableScreen::kBottomBarHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), rgb(kBarColor));
        QFont f(QStringLiteral("Roboto"));
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        p.setFont(f);
        const QFontMetricsF metrics(f);
        // The text may take the width less 80, which leaves 40 on either side for an icon of 24
        // and its gap of 6. In a bar 320 wide, a text of 100 starts at 110, with the icons at 80
        // and 216; a text of 300 is cut to 240.
        const qreal textWidth = std::min<qreal>(metrics.horizontalAdvance(text()), width() - 80);
        // The extra pixel keeps rounding from eliding a text that just fits.
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, textWidth + 1);
        const qreal cy = height() / 2.0;
        const qreal left = (width() - textWidth) / 2;
        AppIcon::paint(p, QRectF(left - 30, cy - 12, 24, 24), AppIconKind::collapse, rgb(kAmber));
        AppIcon::paint(p, QRectF(left + textWidth + 6, cy - 12, 24, 24), AppIconKind::collapse, rgb(kAmber));
        p.setPen(Qt::white);
        p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignCenter, shown);
    }
};

} // namespace

StatsTableScreen::StatsTableScreen(std::shared_ptr<Match> match, StatsTableOptions options, QWidget* parent)
    : QWidget(parent)
    , match_(std::move(match))
    , options_(std::move(options))
{
    Q_ASSERT(match_);
    // The order matters from here: a captain number from the options must be in place before the
    // active team is consulted, the widgets must exist before rebuild fills them, and the side and
    // captain must be known before the sections and the panel are made.
    captainNumber_ = options_.captainNumber;
    buildUi();
    resolveSideAndCaptain();
    rebuild();
    // The registered tours hold a guarded pointer, which turns null if the screen is destroyed,
    // instead of a bare this.
    const QPointer<StatsTableScreen> self(this);
    tours_.add(QStringLiteral("table"), [self] { return tour(self, false, false); });
    tours_.add(QStringLiteral("table:detail"), [self] { return tour(self, true, false); });
    tours_.add(QStringLiteral("table:essential"), [self] { return tour(self, false, true); });
}

QWidget* StatsTableScreen::tableAnchor() const
{
    return isWideLayout() ? static_cast<QWidget*>(wideTable_) : static_cast<QWidget*>(dataTable_);
}

QWidget* StatsTableScreen::panelAnchor() const
{
    // The column is hidden when there is no panel factory, and then there is nothing to point at.
    // The narrow layout returns its bar in either case.
    if (isWideLayout())
        return panelColumn_->isVisible() ? static_cast<QWidget*>(panelColumn_) : nullptr;
    return bottomBar_;
}

QCoro::Task<bool> StatsTableScreen::tour(QPointer<StatsTableScreen> screen, bool detailed, bool essential)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    // The screen may have been destroyed during the wait, so it is checked before its first use.
    // This is a static coroutine with a guarded pointer for the same reason: it can outlive the
    // screen.
    if (!screen)
        co_return false;
    const AppLocalizations& t = screen->texts();
    auto step = [](SpotlightTarget target, QString title, QString body, qreal radius) {
        SpotlightStep s;
        s.target = std::move(target);
        s.title = std::move(title);
        s.body = std::move(body);
        s.radius = radius;
        return s;
    };
    // Table and panel are given as functions, not widgets, so that the anchor is looked up when
    // asked for and follows a change between the wide and narrow layouts during the tour.
    const SpotlightTarget table(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen ? screen->tableAnchor() : nullptr;
    }));
    const SpotlightTarget panel(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen ? screen->panelAnchor() : nullptr;
    }));
    QList<SpotlightStep> steps { step(table, t.statsTourReadTitle(), t.statsTourReadBody(), 12) };
    // The essential tour has the single step above and ignores the detailed flag. The plain tour
    // has four steps: reading, sets, export and rotation. The detailed one has six, with its two
    // extra steps placed before the last.
    if (!essential) {
        steps << step(table, t.statsTourSetsTitle(), t.statsTourSetsBody(), 12)
              << step(SpotlightTarget(screen->exportButton_), t.statsTourExportTitle(), t.statsTourExportBody(), 24);
        if (detailed) {
            steps << step(table, t.statsTourEffTitle(), t.statsTourEffBody(), 12)
                  << step(panel, t.statsTourPanelTitle(), t.statsTourPanelBody(), 12);
        }
        steps << step(panel, t.statsTourRotTitle(), t.statsTourRotBody(), 12);
    }
    co_return co_await SpotlightTour::show(screen, steps, t.statsTourSection());
}

StatsTableScreen::~StatsTableScreen() = default;

const AppLocalizations& StatsTableScreen::texts() const
{
    return AppLocale::textsOf(this);
}

std::vector<int> StatsTableScreen::setNumbers() const
{
    // A list given by the caller is used as it is, even when empty; only a missing one falls back
    // to the match's sets.
    if (options_.setNumbers)
        return *options_.setNumbers;
    std::vector<int> out;
    for (const MatchSet& set : match_->sets)
        out.push_back(set.setNumber);
    return out;
}

bool StatsTableScreen::isWideLayout() const
{
    // Page 0 is the wide one because buildUi adds it to the stack first; updateLayoutMode relies
    // on the same order.
    return layouts_->currentIndex() == 0;
}

// Runs once, from the constructor. Without an active team, with a blank team name, or when the
// match can't tell which side that team is, both values stay as they were: the side unknown and
// the captain as the options gave it. The team's captain is taken only once the team has been
// found in this match, and never replaces a number from the options.
void StatsTableScreen::resolveSideAndCaptain()
{
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    if (!team || team->teamName.trimmed().isEmpty())
        return;
    const std::optional<bool> side = match_->resolveMyTeamIsHome(team->teamName);
    if (!side)
        return;
    resolvedSide_ = side;
    if (!captainNumber_)
        captainNumber_ = team->captainNumber();
}

void StatsTableScreen::buildUi()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    appBar_ = new TopBar(QString(), this);
    appBar_->setColor(options_.headerColor.value_or(rgb(kDefaultHeader)));
    title_ = appBar_->titleLabel();
    if (options_.backArrow) {
        QToolButton* back = appBar_->addBack(texts().commonBack());
        back->setObjectName(QStringLiteral("statsBack"));
        connect(back, &QToolButton::clicked, this, [this] {
            // Looked up at the click, not while building, since the screen may not have its place
            // among the pages yet when the constructor runs.
            if (PageNavigator* navigator = PageNavigator::of(this))
                navigator->handleBack();
        });
    }
    exportButton_ = appBar_->addAction(AppIconKind::share, texts().statsExport());
    exportButton_->setObjectName(QStringLiteral("statsExport"));
    connect(exportButton_, &QToolButton::clicked, this, &StatsTableScreen::exportRequested);
    exportFlow_ = new StatsExportFlow(this);
    // The button raises the screen's own signal and the flow listens to that, so emitting
    // exportRequested from elsewhere opens the same selector.
    connect(this, &StatsTableScreen::exportRequested, exportFlow_, &StatsExportFlow::openSelector);
    column->addWidget(appBar_);

    summary_ = new StatsSummaryView(this);
    column->addWidget(summary_);

    hintCard_ = new HintCard(QStringLiteral("stats_table_export"), AppIconKind::tip, texts().statsHintExport(), this);
    auto* hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(12, 0, 12, 0);
    hintRow->addWidget(hintCard_);
    column->addLayout(hintRow);

    tableArea_ = new QWidget(this);
    // The layout depends on the width of this area, so its resizes are watched here; eventFilter
    // picks them up.
    tableArea_->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(tableArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    layouts_ = new QStackedWidget(tableArea_);
    areaLayout->addWidget(layouts_);
    column->addWidget(tableArea_, 1);

    // Wide: the table, a divider, the panel column.
    auto* wide = new QWidget(layouts_);
    auto* wideRow = new QHBoxLayout(wide);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    wideTable_ = new StatsTableView(wide);
    wideTable_->setCentred(true);
    wideRow->addWidget(wideTable_, 1);
    wideDivider_ = verticalDivider(wide);
    wideRow->addWidget(wideDivider_);
    panelColumn_ = new QScrollArea(wide);
    panelColumn_->setObjectName(QStringLiteral("statsPanelColumn"));
    panelColumn_->setFixedWidth(kPanelWidth);
    panelColumn_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    panelColumn_->setFrameShape(QFrame::NoFrame);
    panelColumn_->setWidgetResizable(true);
    panelColumn_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wideRow->addWidget(panelColumn_);
    // Hidden until updateLayoutMode finds both enough width and a panel factory.
    wideDivider_->hide();
    panelColumn_->hide();
    layouts_->addWidget(wide);

    // Narrow: the frozen name column, a divider, the data; the bar below.
    auto* narrow = new QWidget(layouts_);
    auto* narrowColumn = new QVBoxLayout(narrow);
    narrowColumn->setContentsMargins(0, 0, 0, 0);
    narrowColumn->setSpacing(0);
    auto* narrowRow = new QHBoxLayout;
    narrowRow->setSpacing(0);
    nameColumn_ = new StatsTableView(narrow);
    // Matches the initial value of atStart_; later widths come from the animation below.
    nameColumn_->setFixedWidth(int(StatsSectionRenderer::kFrozenWidthAtStart));
    nameColumn_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nameColumn_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    narrowRow->addWidget(nameColumn_);
    narrowRow->addWidget(verticalDivider(narrow));
    dataTable_ = new StatsTableView(narrow);
    // The data always scrolls sideways here; a fixed bar keeps both columns the same height.
    dataTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The names have no sideways bar, so its height is reserved below them. Otherwise they would
    // have more visible height and a shorter scroll range than the data, and the rows would drift
    // apart near the end.
    nameColumn_->setBottomMargin(dataTable_->horizontalScrollBar()->sizeHint().height());
    narrowRow->addWidget(dataTable_, 1);
    narrowColumn->addLayout(narrowRow, 1);
    bottomBar_ = new BottomBar(narrow);
    connect(bottomBar_, &QAbstractButton::clicked, this, &StatsTableScreen::openDetailsSheet);
    narrowColumn->addWidget(bottomBar_);
    layouts_->addWidget(narrow);

    // The two vertical bars drive each other; syncScroll stops the echo.
    connect(nameColumn_->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { syncScroll(nameColumn_->verticalScrollBar(), dataTable_->verticalScrollBar()); });
    connect(dataTable_->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { syncScroll(dataTable_->verticalScrollBar(), nameColumn_->verticalScrollBar()); });
    connect(dataTable_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &StatsTableScreen::onHorizontalScroll);

    nameWidthAnimation_ = new QVariantAnimation(this);
    nameWidthAnimation_->setDuration(kNameColumnAnimationMs);
    nameWidthAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(nameWidthAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int width = qRound(value.toReal());
        nameColumn_->setFixedWidth(width);
        // The fixed width only resizes the widget; its sections are laid out again at each step so
        // that the names fit the width of that moment.
        nameColumn_->relayout(width);
    });

    // Each handler gets the view that sent the signal, because the section index it carries refers
    // to that view's own list of sections.
    for (StatsTableView* view : { wideTable_, dataTable_, nameColumn_ }) {
        view->setEditableSections(&StatsTableScreen::countsEditable);
        connect(view, &StatsTableView::countCellTapped, this,
            [this, view](
                int section, const StatsSectionRenderer::CountCell& cell) { onCountCellTapped(view, section, cell); });
        connect(view, &StatsTableView::nameCellDoubleClicked, this,
            [this, view](int section, int player) { onNameDoubleClicked(view, section, player); });
    }
    updateLayoutMode();
}

void StatsTableScreen::setFloatingRoom(int left, int right)
{
    // The margins lie inside the table area and leave its own width alone, so they don't affect
    // the choice of layout: an area of 870 with 70 kept free still counts as wide.
    tableArea_->layout()->setContentsMargins(left, 0, right, 0);
}

void StatsTableScreen::setAnalysisPanelFactory(PanelFactory factory)
{
    panelFactory_ = std::move(factory);
    // The panel is made first, then the column is shown or hidden according to whether there is a
    // factory.
    rebuildPanel();
    updateLayoutMode();
}

void StatsTableScreen::rebuild()
{
    // Must come first: the summary, the sections and the panel below all read figures_. Calling
    // this again is the way to show a changed match, as nothing here watches the match itself.
    figures_ = StatsEngine::tableFigures(match_->players, setNumbers(), MatchScore::of(*match_).shownSets());
    const AppLocalizations& t = texts();
    title_->setText(options_.title.value_or(t.statsReportTitle()));
    exportButton_->setToolTip(t.statsExport());
    static_cast<QAbstractButton*>(bottomBar_)->setText(t.statsBottomBar());
    summary_->setRenderer(StatsSummaryRenderer(figures_.match, t, landscape()));
    rebuildSections();
    rebuildPanel();
    bottomBar_->update();
}

void StatsTableScreen::rebuildSections()
{
    const AppLocalizations& t = texts();
    // Each view takes ownership of its renderers, so the wide table and the data table need
    // separate sets, made in the same order from the same figures.
    std::vector<std::unique_ptr<StatsSectionRenderer>> wide;
    std::vector<std::unique_ptr<StatsSectionRenderer>> data;
    for (const StatsSectionFigures& section : figures_.sections) {
        StatsSectionRenderer::Options full;
        full.captainNumber = captainNumber_;
        wide.push_back(std::make_unique<StatsSectionRenderer>(section, t, full));
        StatsSectionRenderer::Options dataOnly;
        dataOnly.columns = StatsSectionRenderer::Columns::dataOnly;
        dataOnly.captainNumber = captainNumber_;
        data.push_back(std::make_unique<StatsSectionRenderer>(section, t, dataOnly));
    }
    wideTable_->setSections(std::move(wide));
    dataTable_->setSections(std::move(data));
    rebuildNameColumn();
}

// Also called by itself when the sideways scroll crosses the start limit, since only the names
// depend on atStart_. Its sections follow the order of the data table's, which the shared
// scrolling relies on.
void StatsTableScreen::rebuildNameColumn()
{
    std::vector<std::unique_ptr<StatsSectionRenderer>> names;
    for (const StatsSectionFigures& section : figures_.sections) {
        StatsSectionRenderer::Options options;
        options.columns = StatsSectionRenderer::Columns::nameOnly;
        options.captainNumber = captainNumber_;
        options.nameAtStart = atStart_;
        auto renderer = std::make_unique<StatsSectionRenderer>(section, texts(), options);
        // Uses the column's present width, which may be one partway through the animation.
        renderer->layout(nameColumn_->width());
        names.push_back(std::move(renderer));
    }
    nameColumn_->setSections(std::move(names));
    // Brings the new sections to the row where the data stands.
    syncScroll(dataTable_->verticalScrollBar(), nameColumn_->verticalScrollBar());
}

void StatsTableScreen::rebuildPanel()
{
    // The new panel stays where the user had scrolled the old one: an edit made in a card
    // further down keeps that card in sight.
    const int scrolled = panelColumn_->verticalScrollBar()->value();
    // takeWidget hands the old panel back to the caller, who must delete it. Deletion waits for
    // the event loop because the rebuild may have been started by a signal from a widget inside
    // that panel.
    if (QWidget* old = panelColumn_->takeWidget())
        old->deleteLater();
    if (!panelFactory_)
        return;
    // The context is a local holding references, so it is valid only during the factory call; a
    // panel must not keep a pointer to it.
    const StatsPanelContext context { *match_, figures_, resolvedSide_, options_, false };
    if (QWidget* panel = panelFactory_(context, panelColumn_)) {
        panelColumn_->setWidget(panel);
        // The scroll bar limits the value to its range, so a shorter panel ends up at its bottom.
        panelColumn_->verticalScrollBar()->setValue(scrolled);
    }
}

void StatsTableScreen::updateLayoutMode()
{
    // The limit itself is wide: 860 shows the wide page and 859 the narrow one.
    const bool wide = tableArea_->width() >= kWideBreakpoint;
    layouts_->setCurrentIndex(wide ? 0 : 1);
    const bool panel = wide && panelFactory_;
    wideDivider_->setVisible(panel);
    panelColumn_->setVisible(panel);
}

void StatsTableScreen::updateBarForOrientation()
{
    appBar_->setFixedHeight(landscape() ? kBarHeightLandscape : kBarHeight);
    // The renderer is replaced, not just laid out again, because the compact form is chosen when
    // it is constructed. A summary that is missing or has no height is left alone. A square window
    // counts as portrait, since landscape needs width above height.
    if (summary_->renderer() && (summary_->renderer()->size().height() > 0)) {
        const bool compactNow = landscape();
        summary_->setRenderer(StatsSummaryRenderer(figures_.match, texts(), compactNow));
    }
}

void StatsTableScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateBarForOrientation();
}

bool StatsTableScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tableArea_ && event->type() == QEvent::Resize)
        updateLayoutMode();
    // The event is only observed: passing it on lets the area handle its resize as usual.
    return QWidget::eventFilter(watched, event);
}

void StatsTableScreen::syncScroll(QScrollBar* source, QScrollBar* target)
{
    // Setting the target makes its own valueChanged call this method with the roles swapped, and
    // the flag ends that second call. With the narrow page hidden there is nothing to align.
    if (syncing_ || !nameColumn_->isVisible() || !dataTable_->isVisible())
        return;
    if (std::abs(source->value() - target->value()) < 1)
        return;
    syncing_ = true;
    // Clamped to the target's range: a source at 500 with a target ending at 480 gives 480.
    // Without the flag, the echo would then pull the source back to 480 as well.
    target->setValue(std::clamp(source->value(), 0, target->maximum()));
    syncing_ = false;
}

void StatsTableScreen::onHorizontalScroll(int value)
{
    // Values 0 to 3 count as the start and 4 as scrolled. Scrolling on from 4 to 200 changes
    // nothing and returns below, so the names are rebuilt only when the limit is crossed.
    const bool atStart = value < kAtStartLimit;
    if (atStart == atStart_)
        return;
    atStart_ = atStart;
    rebuildNameColumn();
    nameWidthAnimation_->stop();
    // Starting from the present width lets a change of direction halfway through the animation
    // continue from there without a jump.
    nameWidthAnimation_->setStartValue(qreal(nameColumn_->width()));
    nameWidthAnimation_->setEndValue(
        atStart ? StatsSectionRenderer::kFrozenWidthAtStart : StatsSectionRenderer::kFrozenWidthScrolled);
    nameWidthAnimation_->start();
}

void StatsTableScreen::onCountCellTapped(
    const StatsTableView* view, int sectionIndex, const StatsSectionRenderer::CountCell& cell)
{
    const StatsSectionFigures& section = view->sections()[size_t(sectionIndex)]->figures();
    // Ignores the tap while an editor is open. The pointer clears itself when the dialog is
    // deleted after closing, which allows the next one. The set number is dereferenced below, so
    // the whole-match section has to be turned away here.
    if (!countsEditable(section) || editor_)
        return;
    const PlayerStatsLine& line = section.players[size_t(cell.playerIndex)];
    const StatsCountEditorDialog::Subject subject { line.number, line.name, cell.skill, cell.rating, *section.setNumber,
        line.count(cell.skill, cell.rating) };
    editor_ = new StatsCountEditorDialog(subject, texts(), this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because line and section are references into the view's sections, which a rebuild
    // replaces, and the answer arrives only after this method has returned.
    const qint64 playerId = line.playerId;
    const int setNumber = *section.setNumber;
    connect(editor_, &QDialog::accepted, this, [this, playerId, cell, setNumber] {
        // Without a count nothing is applied; an entered 0 is still a value and goes through.
        if (editor_ && editor_->count())
            applyCount(playerId, cell.skill, cell.rating, setNumber, *editor_->count());
    });
    // Returns at once instead of blocking, so the result comes through the accepted signal
    // connected above.
    editor_->open();
}

bool StatsTableScreen::countsEditable(const StatsSectionFigures& section)
{
    // Only a set's own counts can be corrected, and never on a followed team's copy.
    return !section.isWholeMatch() && !ReadOnlyMode::active();
}

void StatsTableScreen::applyCount(qint64 playerId, Skill skill, Evaluation rating, int setNumber, int count)
{
    const ManualCountEdit edit { playerId, skill, rating, setNumber };
    // A saved edit rebuilds and tells the listeners. A failed save does the same, as the match in
    // memory has changed, and shows the notice too. A refused edit shows only the notice, and
    // other outcomes do nothing.
    const ManualCountEdit::Outcome outcome = edit.commit(*match_, count);
    if (outcome == ManualCountEdit::Outcome::saved || outcome == ManualCountEdit::Outcome::saveFailed) {
        rebuild();
        Q_EMIT matchEdited();
    }
    if (outcome == ManualCountEdit::Outcome::saveFailed || outcome == ManualCountEdit::Outcome::refused)
        showSaveFailedNotice();
}

void StatsTableScreen::onNameDoubleClicked(const StatsTableView* view, int sectionIndex, int playerIndex)
{
    const PlayerStatsLine& line = view->sections()[size_t(sectionIndex)]->figures().players[size_t(playerIndex)];
    showPlayerNotice(texts().statsPlayerSnack(QString::number(line.number), line.name));
}

void StatsTableScreen::exportWorkbook()
{
    // The dialog may outlive the screen: report through the window's host as it was
    // when the export started.
    const QPointer<NoticeHost> host = NoticeHost::of(this);
    // Match and file name are copied because the match can change, and the screen can go away,
    // while the dialog is open. After the export call no member may be touched, which is why the
    // messages come from the application's texts and not from texts().
    const Match snapshot = *match_;
    const std::optional<QString> fileName = options_.excelFileName;
    QString message;
    try {
        if (ExportService::exportMatchToExcel(snapshot, fileName, this))
            message = AppLocale::texts().statsExcelExported();
    } catch (const std::exception& error) {
        message = AppLocale::texts().statsExcelExportFailed(QString::fromUtf8(error.what()));
    }
    // The message stays empty when the export returns false, so a dismissed dialog shows nothing;
    // the host is checked because its window may have closed meanwhile.
    if (!message.isEmpty() && host) {
        Notice notice;
        notice.text = message;
        host->show(std::move(notice));
    }
}

void StatsTableScreen::showSaveFailedNotice()
{
    NoticeHost* host = NoticeHost::of(this);
    if (!host)
        return;
    Notice notice;
    // Outside texts of the screen: the application's effective language.
    notice.text = AppLocale::texts().statsSaveFailed();
    notice.background = rgb(kSaveFailedColor);
    host->show(std::move(notice));
}

void StatsTableScreen::showPlayerNotice(const QString& text)
{
    NoticeHost* host = NoticeHost::of(this);
    if (!host)
        return;
    // Dismisses the notice on screen first, so that double-clicking several names shows the latest
    // one.
    host->hideCurrent();
    Notice notice;
    // The text is captured by value, as the label may be built after the caller's string is gone.
    notice.content = [text](QWidget* parent) {
        auto* label = new QLabel(text, parent);
        label->setObjectName(QStringLiteral("stats-player-notice"));
        // Player names are free text; as plain text, a name containing angle brackets appears as
        // typed instead of being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setContentsMargins(16, 14, 16, 14);
        QFont font = label->font();
        font.setPixelSize(14);
        font.setBold(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        return label;
    };
    notice.duration = std::chrono::milliseconds(kPlayerNoticeMs);
    // The host centres a notice between its margins: these leave it 300 wide.
    const int side = std::max(15, (window()->width() - kPlayerNoticeWidth) / 2);
    notice.margin = QMargins(side, 5, side, 10);
    host->show(std::move(notice));
}

void StatsTableScreen::openDetailsSheet()
{
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("statsDetailsSheet"));
    // Seven tenths of the window to start with, as wide as the window.
    sheet->setDraggableHeights(0.7, 0.4, 0.95);
    sheet->setMaxPanelWidth(QWIDGETSIZE_MAX);
    QWidget* area = sheet->content();
    QVBoxLayout* column = sheet->column();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 8);
    header->setSpacing(8);
    auto* icon = new QLabel(area);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::analytics, rgb(kBarColor), 22));
    header->addWidget(icon);
    auto* heading = new QLabel(texts().statsDetailsTitle(), area);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: bold;"));
    header->addWidget(heading, 1);
    auto* close = new QToolButton(area);
    close->setIcon(AppIcon::icon(AppIconKind::expand, rgb(kBarColor), 28));
    close->setIconSize(QSize(28, 28));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(texts().commonClose());
    close->setAccessibleName(texts().commonClose());
    connect(close, &QToolButton::clicked, sheet, &QDialog::close);
    header->addWidget(close);
    column->addLayout(header);
    if (panelFactory_) {
        // Makes a second panel with the same factory, separate from the one in the wide column;
        // the last field tells the factory that it is for the sheet. Without a factory, or when it
        // returns null, the sheet has only its header.
        const StatsPanelContext context { *match_, figures_, resolvedSide_, options_, true };
        if (QWidget* panel = panelFactory_(context, area))
            column->addWidget(panel, 1);
    }
    sheet->openSheet();
}
