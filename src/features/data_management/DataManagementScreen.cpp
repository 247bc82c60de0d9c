/*
 * Shows the data hub: report banner, teams, summary, roster, players and management, on a stack
 * that switches between a spinner, an error and the scrolling page. reload() starts a numbered
 * load; its answer reaches buildLoaded() or showFailure(), and an old number is ignored.
 * buildLoaded() makes the page at once or as a list of parts run by parts_, and keeps the data in
 * shown_, which later parts, new player cards and retranslate() read. The fold flags live in the
 * screen, so they outlast each page. During a load view_ stays pending until the management
 * section is in.
 */
#include "features/data_management/DataManagementScreen.h"

#include "features/data_management/AddToRosterSheet.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/CollapsibleSection.h"
#include "features/data_management/HubBadges.h"
#include "features/data_management/HubManagementSection.h"
#include "features/data_management/HubPlayerRows.h"
#include "features/data_management/HubStatTile.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/FocusRing.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"
#include "widgets/SessionGate.h"

#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {

using namespace std::chrono_literals;

constexpr int kContentMaxWidth = 760;
// Player cards built in one turn of a page built in turns: each card is a few
// milliseconds of styling and layout.
constexpr qsizetype kPlayerCardsPerTurn = 6;

// The progress indicator is painted first; then the other stores are read and the
// matches counted on a worker thread, so a long archive never holds up the page.
void loadFromStores(QObject* context, std::function<void(DataHubLoad)> done, std::function<void(QString)> failed)
{
    QTimer::singleShot(0, context, [context, done = std::move(done), failed = std::move(failed)] {
        // A fresh load stops the one before: only the newest is shown, and a long
        // archive is not counted twice at once.
        const QString name = QStringLiteral("data-hub-load");
        qDeleteAll(context->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly));
        // This child stands for the running load: its name lets the next load find and delete it,
        // and destroying the context removes it too.
        auto* load = new QObject(context);
        load->setObjectName(name);
        try {
            DataHubLoad::start(load, [load, done](DataHubLoad answer) {
                load->deleteLater();
                done(std::move(answer));
            });
        } catch (const std::exception& error) {
            // Reached only for what start() throws on the spot. The load object then stays under
            // the context until the next load or the context's end removes it.
            failed(QString::fromUtf8(error.what()));
        }
    });
}

// The child alone has a stretch factor, so it gets the width first, up to its maximum; what is
// left goes to the two sides. In a row 1000 px wide the child takes 760 and 120 stay on each side.
QWidget* centred(QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    child->setParent(box);
    child->setMaximumWidth(kContentMaxWidth);
    row->addWidget(child, 1);
    row->addStretch(0);
    return box;
}

} // namespace

DataManagementScreen::DataManagementScreen(QWidget* parent)
    : DataManagementScreen(Options {}, parent)
{
}

// Builds the stack's three views, the deadline and the teams controller before calling reload(),
// which uses all of them. Without a loader in the options the stores are read by loadFromStores();
// a given one replaces it entirely.
DataManagementScreen::DataManagementScreen(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("data-management-screen"));
    if (!options_.loader)
        options_.loader = loadFromStores;
    const AppLocalizations& t = AppLocale::textsOf(parent ? parent : this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xEE, 0xF1, 0xF4));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new TopBar(t.dataScreenTitle(), this);
    bar_->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    back_ = bar_->addBack(t.commonBack());
    column->addWidget(bar_);
    const QPointer<DataManagementScreen> self(this);
    connect(back_, &QToolButton::clicked, this, [self] {
        // The navigator is looked up at the click, so the screen can be built before it is placed
        // in one; with none around, the button does nothing.
        if (PageNavigator* navigator = self ? PageNavigator::of(self) : nullptr)
            navigator->pop();
    });

    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);

    pendingView_ = new QWidget(stack_);
    auto* pendingColumn = new QVBoxLayout(pendingView_);
    auto* spinner = new BusySpinner(40, 3.5, pendingView_);
    spinner->setObjectName(QStringLiteral("data-loading"));
    pendingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(pendingView_);

    errorView_ = new QWidget(stack_);
    auto* errorColumn = new QVBoxLayout(errorView_);
    errorColumn->setContentsMargins(24, 24, 24, 24);
    errorColumn->setSpacing(16);
    errorColumn->addStretch(1);
    error_ = new QLabel(errorView_);
    error_->setObjectName(QStringLiteral("data-load-error"));
    error_->setTextFormat(Qt::PlainText); // a failure's text may quote stored data
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setStyleSheet(QStringLiteral("color: #37474F; font-size: 15px;"));
    errorColumn->addWidget(error_);
    retry_ = new QPushButton(AppIcon::icon(AppIconKind::refresh, Qt::white, 18), t.acctRetry(), errorView_);
    retry_->setObjectName(QStringLiteral("data-retry"));
    retry_->setProperty("look", QStringLiteral("filled"));
    retry_->setMinimumHeight(42);
    retry_->setCursor(Qt::PointingHandCursor);
    connect(retry_, &QPushButton::clicked, this, &DataManagementScreen::reload);
    errorColumn->addWidget(retry_, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    stack_->addWidget(errorView_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(QStringLiteral("data-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    stack_->addWidget(scroll_);

    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    // Running out of time does not stop the load or change generation_, so its answer is still
    // taken later. During a build the deadline is already stopped, so view_ being pending here
    // means that no answer has come.
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (view_ != View::pending)
            return;
        const int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(options_.timeLimit).count());
        showFailure([seconds](const AppLocalizations& texts) {
            return texts.dataLoadError(texts.dataLoadTimedOut(seconds));
        });
    });
    FocusRing::attach(this);

    const QPointer<DataManagementScreen> screen(this);
    HubTeamsController::Hooks hooks;
    hooks.reloadHub = [screen] {
        if (screen)
            screen->reload();
    };
    hooks.teamDetail = options_.teamDetail;
    teamsController_ = new HubTeamsController(this, std::move(hooks));
    connect(teamsController_, &HubTeamsController::changed, this, &DataManagementScreen::rebuildTeams);
    tours_.add(QStringLiteral("data"), [screen] { return tour(screen, false); });
    tours_.add(QStringLiteral("data:detail"), [screen] { return tour(screen, true); });
    reload();
    teamsController_->loadForeign();
}

QString DataManagementScreen::errorText() const
{
    return view_ == View::failed ? error_->text() : QString();
}

// Starts a fresh load and puts the spinner up. Each call raises generation_, and the callbacks
// carry the value they started with: after calls numbered 4 and 5, an answer for 4 is dropped even
// if it arrives last.
void DataManagementScreen::reload()
{
    const int generation = ++generation_;
    // A page still being built in parts is given up.
    parts_.cancel();
    // The state and the timer are set before the loader is called, so a loader that answers within
    // the call finds view_ pending and is not ignored.
    view_ = View::pending;
    stack_->setCurrentWidget(pendingView_);
    deadline_->start(options_.timeLimit);
    const QPointer<DataManagementScreen> self(this);
    // Only the newest load is shown; one that answers after its time ran out still
    // brings the teams and counts, but the page keeps the error until the next load.
    options_.loader(
        this,
        [self, generation](DataHubLoad load) {
            if (!self || generation != self->generation_)
                return;
            self->teams_ = load.teams;
            self->activeTeamId_ = load.activeTeamId;
            // The controller learns the teams before the page is built, since the teams section is
            // made from it.
            self->teamsController_->setLocalTeams(load.teams, load.activeTeamId);
            self->sheetCount_ = load.sheetCount;
            self->catalogCount_ = load.catalogCount;
            if (self->view_ != View::pending)
                return;
            // view_ stays pending while the page is built in turns, so a deadline left running
            // could fire halfway and replace the page with an error.
            self->deadline_->stop();
            self->buildLoaded(load, false, true);
        },
        [self, generation](QString failure) {
            // A failure after the time limit is dropped, so the time-out message stays.
            if (!self || generation != self->generation_ || self->view_ != View::pending)
                return;
            self->deadline_->stop();
            self->showFailure([failure](const AppLocalizations& texts) { return texts.dataLoadError(failure); });
        });
    teamsController_->refreshGuestLocalState();
    ReadOnlyMode::refresh();
}

void DataManagementScreen::rebuildTeams()
{
    // With no page standing or under construction there is nothing to refresh: the next build
    // makes its own section from the controller.
    if (!teamsHost_ || (view_ != View::loaded && !parts_.running()))
        return;
    // A tile's button may be the sender: the old section goes once control is back.
    if (teamsSection_) {
        teamsSection_->hide();
        teamsSection_->deleteLater();
    }
    teamsSection_ = new HubTeamsSection(teamsController_, teamsHost_);
    // The host holds only this section, so the new one lands in the same place on the page without
    // an index in the outer column.
    teamsHost_->layout()->addWidget(teamsSection_);
}

bool DataManagementScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A section sliding open or a card gaining a line makes the page taller.
    if (event->type() == QEvent::LayoutRequest && watched->objectName() == QLatin1String("data-content"))
        CollapsibleSection::fitScrollingPage(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

void DataManagementScreen::showFailure(FailureText text)
{
    view_ = View::failed;
    // The function is kept, not its text, so retranslate() can make the same message in another
    // language.
    failure_ = std::move(text);
    error_->setText(failure_(AppLocale::textsOf(this)));
    stack_->setCurrentWidget(errorView_);
}

void DataManagementScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Relabels the lasting widgets in place, but replaces the page, whose sections were built with
// finished texts. While a load is pending and no page is being built, nothing more is needed,
// because the answer will be built in the new language.
void DataManagementScreen::retranslate()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    bar_->setTitle(t.dataScreenTitle());
    back_->setToolTip(t.commonBack());
    back_->setAccessibleName(t.commonBack());
    retry_->setText(t.acctRetry());
    if (view_ == View::failed && failure_)
        error_->setText(failure_(t));
    if ((view_ != View::loaded && !parts_.running()) || !shown_)
        return;
    // The page is built again from what it shows, where the user was reading.
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int at = bar->value();
    // Copied because buildLoaded() assigns to shown_, and a reference would point into the very
    // object being written.
    const DataHubLoad load = *shown_;
    buildLoaded(load, true);
    const QPointer<QScrollArea> scroll(scroll_);
    // Put off by a turn to let the new page be laid out first: a scroll bar clamps a value to the
    // range it has at that moment.
    QTimer::singleShot(0, scroll_, [scroll, at] { scroll->verticalScrollBar()->setValue(at); });
}

// flag points to one of the screen's fold flags. The section starts from it, and a header click
// flips it before calling setOpen(), so a page built later opens the same way.
CollapsibleSection* DataManagementScreen::section(AppIconKind icon, const QString& title,
    const CollapsibleSection::BodyMaker& body, bool* flag, QWidget* parent)
{
    auto* section = new CollapsibleSection(icon, title, body, *flag, parent);
    const QPointer<CollapsibleSection> guard(section);
    connect(section, &CollapsibleSection::toggleRequested, this, [guard, flag] {
        *flag = !*flag;
        if (guard)
            guard->setOpen(*flag);
    });
    return section;
}

void DataManagementScreen::buildLoaded(const DataHubLoad& load, bool keepManagement, bool inTurns)
{
    // Parts still queued point into the page being replaced, so they must be dropped before a new
    // one is begun.
    parts_.cancel();
    shown_ = load;
    // The lambdas below read shown_ again instead of capturing this reference or load: as parts
    // they run after this function has returned.
    const DataHubSummary& summary = shown_->summary;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("data-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(20);
    QWidget* page = centred(content, nullptr);
    // Every widget is made where it stays: under the application's style sheet a tree
    // moved under another parent is styled again down to its last label, which cost
    // the first turn as much as making it. A page built in turns goes into the scroll
    // area at once, hidden behind the progress indicator until it shows its figures;
    // one built at once keeps the page it replaces on the screen until it is whole.
    const auto placePage = [this, page] {
        // setWidget() deletes the widget it replaces at once. Taking the old page out first allows
        // deleteLater(), so a control on it that triggered the rebuild survives its own signal.
        QWidget* old = scroll_->takeWidget();
        scroll_->setWidget(page);
        if (old)
            old->deleteLater();
    };
    if (inTurns)
        placePage();

    // The figures first: the banner, the teams and the summary.
    const auto banner = [this, content, column] {
        // Cleared first, because the page may get no banner, and the tour and the polishing part
        // must not find the one from the page before.
        reportBanner_ = nullptr;
        const DataHubSummary& summary = shown_->summary;
        if (options_.seasonReport && summary.team && !summary.team->teamName.trimmed().isEmpty()) {
            reportBanner_ = reportBannerFor(AppLocale::textsOf(this), content);
            column->addWidget(reportBanner_);
        }
        teamsHost_ = new QWidget(content);
        teamsHost_->setObjectName(QStringLiteral("teams-host"));
        auto* teamsColumn = new QVBoxLayout(teamsHost_);
        teamsColumn->setContentsMargins(0, 0, 0, 0);
        teamsSection_ = new HubTeamsSection(teamsController_, teamsHost_);
        teamsColumn->addWidget(teamsSection_);
        column->addWidget(teamsHost_);
    };
    const auto figures = [this, content, column] {
        summary_ = section(
            AppIconKind::chart, AppLocale::textsOf(this).dataSummaryTitle(),
            [this](QWidget* parent) { return summaryBody(AppLocale::textsOf(this), shown_->summary, parent); },
            &summaryOpen_, content);
        summary_->setObjectName(QStringLiteral("summary-section"));
        column->addWidget(summary_);
    };

    // Then the roster and the players, then the management. Built in turns, each
    // section is made in one turn and styled and shown in the next (on a page already
    // on the screen a new child waits for its show), so that no turn has to do both
    // for a long roster. The players' section comes with its first cards; the others
    // follow a few per turn, so a long list of players never holds the window.
    const auto profile = [this, content, column] {
        const AppLocalizations& t = AppLocale::textsOf(this);
        const DataHubSummary& summary = shown_->summary;
        profile_ = nullptr;
        if (summary.team) {
            const QString name = summary.team->displayName().trimmed();
            // Capturing by reference holds because CollapsibleSection calls the maker within its
            // constructor and does not keep it.
            const auto body = [&t, &summary](QWidget* parent) {
                return summary.team->players.isEmpty() ? HubBadges::emptyCard(t.dataNoPlayersInRoster(), parent)
                                                       : HubPlayerRows::rosterCard(t, *summary.team, parent);
            };
            profile_ = section(AppIconKind::people, name.isEmpty() ? t.dataMyTeam() : name, body, &profileOpen_, content);
            profile_->setObjectName(QStringLiteral("profile-section"));
            column->addWidget(profile_);
        }
    };
    const auto players = [this, content, column](qsizetype cards) {
        const AppLocalizations& t = AppLocale::textsOf(this);
        // Reset before the body is made: addPlayerCards() starts at no less than this count, so a
        // leftover 12 would skip the first twelve cards.
        playerCards_ = 0;
        players_ = section(
            AppIconKind::person, t.dataPlayersTitle(),
            [this, &t, cards](QWidget* parent) { return playersBody(t, shown_->summary, parent, cards); },
            &playersOpen_, content);
        players_->setObjectName(QStringLiteral("players-section"));
        const QPointer<CollapsibleSection> opened(players_);
        // section() connected its own handler first, and Qt runs handlers in the order of
        // connection, so playersOpen_ already has its new value here. Opening builds the cards
        // still outstanding; shutting builds none.
        connect(players_, &CollapsibleSection::toggleRequested, this, [this, opened] {
            if (opened && playersOpen_ && shown_)
                addPlayerCards(AppLocale::textsOf(this), opened->body(), playerCards_, shown_->summary.players.size());
        });
        column->addWidget(players_);
    };
    const auto management = [this, content, column, keepManagement] {
        const QPointer<DataManagementScreen> self(this);
        // When the management section is kept, the new frame takes it over from the old one. In a
        // build made at once the old page is released only afterwards, so the section has left it
        // before it is deleted.
        const bool kept = keepManagement && managementBody_;
        const auto body = [this, self, kept](QWidget* parent) -> QWidget* {
            if (!kept) {
                managementBody_ = new HubManagementSection(
                    *shown_,
                    [self] {
                        if (self)
                            self->reload();
                    },
                    parent);
            }
            return managementBody_;
        };
        management_ = section(AppIconKind::settings, AppLocale::textsOf(this).dataManagementTitle(), body,
            &managementOpen_, content);
        management_->setObjectName(QStringLiteral("management-section-frame"));
        column->addWidget(management_);
        column->addStretch(1);
    };
    const auto showPage = [this, content, inTurns, placePage] {
        if (!inTurns)
            placePage();
        // Watched from here on, so that layout requests lead to eventFilter() fitting the page
        // only once it is in the scroll area.
        content->installEventFilter(this);
        stack_->setCurrentWidget(scroll_);
    };
    const qsizetype playerCount = summary.players.size();
    if (!inTurns) {
        banner();
        figures();
        profile();
        players(playerCount);
        management();
        showPage();
        view_ = View::loaded;
        return;
    }
    // A part per turn of the event loop: the window answers between them, and the
    // figures are on the screen before the rest is built. The cards of a shut players'
    // section show nothing: they are built after the page stands, and all at once
    // when the user opens the section before then.
    const bool cardsFirst = playersOpen_;
    // The order matters. Banner and teams are created, then styled; the summary follows; only then
    // does showPage replace the spinner. The roster section is made before the part that shows it
    // and creates the players' section, which the next part shows. The card parts go in before or
    // after the management.
    std::vector<PartsInTurns::Part> parts {
        banner,
        [this] {
            // ensurePolished() applies the style sheet now, so this cost falls in a turn of its
            // own and not in the first display.
            if (reportBanner_)
                reportBanner_->ensurePolished();
            teamsHost_->ensurePolished();
        },
        [this, figures] {
            figures();
            summary_->ensurePolished();
        },
        showPage,
        profile,
        [this, players, playerCount, cardsFirst] {
            PartsInTurns::showPolished({ profile_ });
            players(cardsFirst ? std::min(playerCount, kPlayerCardsPerTurn) : 0);
        },
        [this] { PartsInTurns::showPolished({ players_ }); },
    };
    std::vector<PartsInTurns::Part> cards;
    // With 20 players and the section open, 6 cards come with the section and the loop adds parts
    // from 6, 12 and 18, the last for two cards. With it shut the section starts with none, and
    // the parts start at 0, 6, 12 and 18.
    for (qsizetype from = cardsFirst ? kPlayerCardsPerTurn : 0; from < playerCount; from += kPlayerCardsPerTurn) {
        cards.push_back([this, from, playerCount] {
            if (players_)
                addPlayerCards(AppLocale::textsOf(this), players_->body(), from, std::min(playerCount, from + kPlayerCardsPerTurn));
        });
    }
    if (cardsFirst)
        parts.insert(parts.end(), cards.begin(), cards.end());
    parts.push_back(management);
    parts.push_back([this] {
        PartsInTurns::showPolished({ management_ });
        // Laid out before it counts as loaded, as a page built at once is.
        CollapsibleSection::fitScrollingPage(management_);
        // This ends the wait in tour(). Cards of a shut players' section may still be queued, so
        // loaded does not mean that every card exists.
        view_ = View::loaded;
    });
    if (!cardsFirst)
        parts.insert(parts.end(), cards.begin(), cards.end());
    parts_.start(std::move(parts));
}

QPushButton* DataManagementScreen::reportBannerFor(const AppLocalizations& t, QWidget* parent)
{
    auto* banner = new QPushButton(parent);
    banner->setObjectName(QStringLiteral("report-banner"));
    banner->setCursor(Qt::PointingHandCursor);
    banner->setAccessibleName(t.faqSeasonTitle());
    banner->setStyleSheet(QStringLiteral(
        "#report-banner { border: none; border-radius: 16px; text-align: left;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #263238, stop:1 #455A64); }"
        "#report-banner:focus { border: 2px solid #FFC107; }"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 14, 14, 14);
    row->setSpacing(14);
    auto* badge = new QLabel(banner);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcon::pixmap(AppIconKind::chart, QColor(0xFF, 0xC1, 0x07), 26));
    badge->setStyleSheet(QStringLiteral("background: rgba(255,193,7,0.16); border-radius: 10px;"));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(t.faqSeasonTitle(), banner);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 700; background: transparent;"));
    auto* subtitle = new QLabel(t.dataReportBannerSubtitle(), banner);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7); font-size: 12px; background: transparent;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(banner);
    chevron->setPixmap(AppIcon::pixmap(AppIconKind::chevronRight, QColor(255, 255, 255, 180), 22));
    chevron->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(chevron);
    for (QLabel* label : { badge, title, subtitle, chevron })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    banner->setMinimumHeight(72);
    connect(banner, &QPushButton::clicked, this, &DataManagementScreen::openSeasonReport);
    return banner;
}

void DataManagementScreen::openSeasonReport()
{
    if (!options_.seasonReport)
        return;
    // The navigator is found before the page is made, so no page is left over under the hub when
    // there is nowhere to push it.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    // Built under the hub, so it speaks the language of the hub's window.
    if (QWidget* page = options_.seasonReport(this))
        navigator->push(page);
}

// Gives the span from first to last match, or a dash without matches or dates. 3 February to 9 May
// 2024 reads "03/02/24 – 09/05/24"; a single day appears on both sides.
QString DataManagementScreen::periodText(const DataHubSummary& summary)
{
    if (summary.matchCount < 1 || !summary.firstDate || !summary.lastDate)
        return QStringLiteral("—");
    const QString format = QStringLiteral("dd/MM/yy");
    return summary.firstDate->date().toString(format) + QStringLiteral(" – ") + summary.lastDate->date().toString(format);
}

QWidget* DataManagementScreen::summaryBody(const AppLocalizations& t, const DataHubSummary& summary, QWidget* parent)
{
    if (summary.matchCount == 0)
        return HubBadges::emptyCard(t.dataNoMatchesSaved(), parent);
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("summary-tiles"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new HubStatTile(AppIconKind::volleyball, QString::number(summary.matchCount), t.dataStatMatches(),
                          QColor(0x15, 0x65, 0xC0), grid),
        0, 0);
    layout->addWidget(new HubStatTile(AppIconKind::touch, QString::number(summary.actionCount), t.dataStatActions(),
                          QColor(0xE8, 0x86, 0x2B), grid),
        0, 1);
    layout->addWidget(new HubStatTile(AppIconKind::people, QString::number(summary.playerCount), t.dataStatPlayers(),
                          QColor(0x6A, 0x1B, 0x9A), grid),
        1, 0);
    layout->addWidget(new HubStatTile(AppIconKind::calendar, periodText(summary), t.dataStatPeriod(),
                          QColor(0xE6, 0x51, 0x00), grid),
        1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

// cards is the number of cards to make right away; with 0 the body holds just the hint, and
// addPlayerCards() appends to the same layout later. Without players an empty card stands in and
// there is nothing to append.
QWidget* DataManagementScreen::playersBody(const AppLocalizations& t, const DataHubSummary& summary, QWidget* parent,
    qsizetype cards)
{
    if (summary.players.isEmpty())
        return HubBadges::emptyCard(t.dataNoPlayersYet(), parent);
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("player-cards"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new HintCard(QStringLiteral("player_detail_chart"), AppIconKind::chart, t.dataPlayersHint(), body));
    addPlayerCards(t, body, 0, cards);
    return body;
}

// Appends the cards for the half-open range from..to, cut to the length of the list. playerCards_
// is the index of the next card to build, shared by the queued parts and the header click: if a
// click has built all 20, a later part for 6 to 12 starts at 20 and adds nothing.
void DataManagementScreen::addPlayerCards(const AppLocalizations& t, QWidget* body, qsizetype from, qsizetype to)
{
    const QPointer<DataManagementScreen> self(this);
    const QList<HubPlayerStats>& players = shown_->summary.players;
    // Cards already built (the section was opened meanwhile) are not built again.
    from = std::max(from, playerCards_);
    for (qsizetype i = from; i < std::min(to, players.size()); ++i) {
        // A copy, since the card's callback outlives this loop and a reload may replace shown_
        // while the card is still there.
        const HubPlayerStats entry = players[i];
        QWidget* card = HubPlayerRows::playerCard(
            t, entry,
            [self, entry] {
                if (self)
                    self->showAddToRoster(entry);
            },
            body);
        body->layout()->addWidget(card);
        // A body already on the screen shows a new card only when told.
        if (body->isVisible())
            card->show();
        playerCards_ = i + 1;
    }
}

void DataManagementScreen::showAddToRoster(const HubPlayerStats& entry)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A roster numbers its players 1 to 99: a match number outside cannot go on it.
    if (!RosterAddition::numberFits(entry.number)) {
        AppFeedback::problem(this, t.teamErrNumberRange());
        return;
    }
    const QPointer<DataManagementScreen> self(this);
    auto* sheet = new AddToRosterSheet(entry.name, entry.number,
        [self](const std::optional<RosterAddition::Request>& request) {
            if (self && request)
                self->addToRoster(*request);
        },
        this);
    sheet->openSheet();
}

// Reports the outcome, then reloads whatever it was, a refused or failed one included, so the page
// shows the stores as they now are.
void DataManagementScreen::addToRoster(const RosterAddition::Request& request)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const RosterAddition::Outcome outcome = RosterAddition::add(request);
    switch (outcome) {
    case RosterAddition::Outcome::added:
        AppFeedback::info(this, t.dataAddedToRoster(request.firstName.isEmpty() ? request.lastName : request.firstName));
        break;
    case RosterAddition::Outcome::refused:
        AppFeedback::problem(this, SessionGate::writeFailure(this, true, t.dataOperationFailed()));
        break;
    case RosterAddition::Outcome::failed:
        AppFeedback::problem(this, t.dataOperationFailed());
        break;
    case RosterAddition::Outcome::numberOutOfRange:
        AppFeedback::problem(this, t.teamErrNumberRange());
        break;
    case RosterAddition::Outcome::numberTaken:
        AppFeedback::problem(this, t.teamErrNumberTaken(request.number));
        break;
    }
    reload();
}

// Runs the spotlight tour: 4 steps, or 9 when detailed. The screen comes as a guarded pointer and
// is checked again after each wait, because it may be destroyed while the coroutine is suspended.
// Returns false if the screen goes before the tour opens, otherwise what SpotlightTour::show()
// answers.
QCoro::Task<bool> DataManagementScreen::tour(QPointer<DataManagementScreen> screen, bool detailed)
{
    if (!screen)
        co_return false;
    // The tour may start while the page still loads: the sections it points at come
    // with the loaded view.
    for (int wait = 0; screen && screen->view_ == View::pending && wait < 200; ++wait)
        co_await QCoro::sleepFor(25ms);
    // The wait ends after at most 200 rounds of 25 ms, about 5 seconds, even if the page is still
    // loading; the tour then goes on with the sections it finds.
    if (!screen)
        co_return false;
    const bool wasOpen = screen->managementOpen_;
    if (!wasOpen) {
        // The flag is set even without a section, so one built later starts open. An existing
        // section opens without animation, giving the backup card its full height before it is
        // pointed at.
        screen->managementOpen_ = true;
        if (screen->management_)
            screen->management_->setOpen(true, false);
    }
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    if (!screen)
        co_return false;

    const AppLocalizations& t = AppLocale::textsOf(screen);
    // Targets are functions that look the widget up when called, so a page rebuilt during the tour
    // gives its current widget, and a missing one gives null.
    const SpotlightTarget report(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen ? screen->reportBanner_.data() : nullptr;
    }));
    const SpotlightTarget backup(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen && screen->managementBody_ ? screen->managementBody_->backupCard() : nullptr;
    }));
    const SpotlightTarget players(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen ? screen->players_.data() : nullptr;
    }));
    const SpotlightTarget teams(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen ? screen->teamsSection_.data() : nullptr;
    }));
    const SpotlightTarget newTeam(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen && screen->teamsSection_ ? screen->teamsSection_->newTeamRow() : nullptr;
    }));
    const SpotlightTarget teamMenu(std::function<QWidget*()>([screen]() -> QWidget* {
        return screen && screen->teamsSection_ ? screen->teamsSection_->firstMenuButton() : nullptr;
    }));
    QList<SpotlightStep> steps;
    auto add = [&steps](const SpotlightTarget& target, QString title, QString body, qreal radius = 12) {
        SpotlightStep step;
        step.target = target;
        step.title = std::move(title);
        step.body = std::move(body);
        step.radius = radius;
        steps.append(step);
    };
    add(report, t.dataTourReportTitle(), t.dataTourReportBody());
    add(teams, t.dataTourTeamsTitle(), t.dataTourTeamsBody());
    add(newTeam, t.dataTourNewTeamTitle(), t.dataTourNewTeamBody());
    if (detailed)
        add(teamMenu, t.dataTourTeamMenuTitle(), t.dataTourTeamMenuBody(), 24);
    add(backup, t.dataTourBackupTitle(), t.dataTourBackupBody());
    if (detailed) {
        add(backup, t.dataTourContentTitle(), t.dataTourContentBody());
        add(backup, t.dataTourRestoreTitle(), t.dataTourRestoreBody());
        add(players, t.dataTourPlayersTitle(), t.dataTourPlayersBody());
        add(SpotlightTarget(), t.dataTourChatTitle(), t.dataTourChatBody());
        // add() always sets a target, so it is taken off again here.
        steps.last().target.reset(); // the chat button lives outside the hub
    }
    const bool completed = co_await SpotlightTour::show(screen, steps, t.dataTourSection());
    // Puts the section back as it was, whether the tour was finished or broken off, provided the
    // screen still exists.
    if (!wasOpen && screen) {
        screen->managementOpen_ = false;
        if (screen->management_)
            screen->management_->setOpen(false, false);
    }
    co_return completed;
}
