/*
 * Shows one live match as a page with a top bar, a stack holding the scouting and statistics tabs,
 * and a bottom bar that switches between them. In read-only mode the scouting tab and the bottom
 * bar are not built, and the action list is reached from the top bar instead. Both tabs and the
 * page's own methods work on one match through its OpenMatch owner, which the constructor settles
 * before any tab is built. The ways out end in the routines received from the main flow. While the
 * page is visible it also filters the application's key presses for Esc and tells the window's
 * notices which page they belong to.
 */
#include "app/MainNavigationScreen.h"

#include "app/FloatingRoom.h"

#include "core/AppIcon.h"
#include "features/scouting/ScoutingNotices.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/scouting/OpenMatch.h"
#include "models/Match.h"
#include "widgets/EdgeShadow.h"
#include "widgets/AppColors.h"
#include "widgets/FocusRing.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/ScreenErrorBox.h"
#include "widgets/SpotlightOverlay.h"
#include "widgets/TopBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// An empty factory yields a bare placeholder, so callers can add the result to the stack without
// asking whether the area exists.
QWidget* buildPage(const std::function<QWidget*(MainNavigationScreen&)>& factory, MainNavigationScreen& page,
                   QWidget* parent)
{
    if (!factory) {
        // This area is not part of the application yet: an empty surface, no content made up.
        auto* empty = new QWidget(parent);
        empty->setObjectName(QStringLiteral("live-page-empty"));
        return empty;
    }
    return ScreenErrorBox::guard([&] { return factory(page); }, parent);
}

} // namespace

// Read-only mode is read once, here. A later change of mode does not add or remove tabs on a page
// that already exists.
MainNavigationScreen::MainNavigationScreen(LiveRoutines routines, LivePages pages, QWidget* parent)
    : QWidget(parent), routines_(std::move(routines)), pages_(std::move(pages)), readOnly_(ReadOnlyMode::active())
{
    setObjectName(QStringLiteral("main-navigation"));
    // An owner given without a match supplies its own.
    if (routines_.owner && !routines_.match)
        routines_.match = routines_.owner->shared();
    // The owner must hold the very match shown here. With no owner, or one whose shared match is a
    // different object, a new owner is made for routines_.match. From here on owner is never null,
    // which is why recordAction and notifyMatchChanged use it unchecked.
    if (!routines_.owner || routines_.owner->shared() != routines_.match)
        routines_.owner = std::make_shared<OpenMatch>(routines_.match);
    connect(routines_.owner.get(), &OpenMatch::changed, this, &MainNavigationScreen::matchChanged);
    keepNoticesWithPage();
    // Until a tab with notices of its own (the scouting tab) takes over, failed saves
    // are shown from here, so a read-only page shows them too.
    saveWarnings_ = new ScoutingNotices(this);
    saveWarnings_->reportSavesOf(*routines_.owner);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    stack_ = new QStackedWidget(this);
    if (!readOnly_) {
        // The factory receives this page while it is still being constructed: the owner and the
        // top bar exist, but the statistics tab and the bottom bar do not yet.
        scouting_ = buildPage(pages_.scouting, *this, stack_);
        // A name the page gave itself is kept, so the placeholder stays "live-page-empty" rather
        // than becoming "scouting-tab".
        scouting_->setObjectName(scouting_->objectName().isEmpty() ? QStringLiteral("scouting-tab")
                                                                   : scouting_->objectName());
        stack_->addWidget(scouting_);
    }
    stats_ = buildPage(pages_.stats, *this, stack_);
    stack_->addWidget(stats_);
    column->addWidget(stack_, 1);
    if (!readOnly_) {
        bottomBar_ = buildBottomBar();
        column->addWidget(bottomBar_);
    }
    // Comes after the bottom bar so that its buttons get their first icons and colours. In
    // read-only mode this call lands on the statistics tab.
    selectTab(scoutingTab);
    FocusRing::attach(this);
    // Installed once the shell's back keys are (the application's filters run newest
    // first) and before the scouting tab's typing, which installs its own each time
    // it is shown and so hears an Esc first, for the digits it drops.
    qApp->installEventFilter(this);
}

// Returning true ends the key press here, so neither the focused widget nor filters installed
// earlier get that Esc.
bool MainNavigationScreen::eventFilter(QObject* watched, QEvent* event)
{
    return isEscForThePage(watched, event) || QWidget::eventFilter(watched, event);
}

bool MainNavigationScreen::isEscForThePage(QObject* receiver, const QEvent* event) const
{
    // The filter sees events for every object of the application. The widget test also makes the
    // cast to QWidget further down valid.
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType() || !isVisible())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    // Esc in another window, or while a popup or modal dialog is open, is left for them to handle.
    if (static_cast<const QWidget*>(receiver)->window() != window() || QApplication::activePopupWidget()
        || QApplication::activeModalWidget())
        return false;
    // A visible spotlight overlay keeps its Esc too. With no overlays in the window, none_of is
    // true for the empty list and the page takes the key.
    const QList<SpotlightOverlay*> overlays = window()->findChildren<SpotlightOverlay*>();
    return std::none_of(overlays.begin(), overlays.end(), [](const SpotlightOverlay* o) { return o->isVisible(); });
}

void MainNavigationScreen::setFloatingRoom(int left, int right)
{
    for (QWidget* tab : { scouting_, stats_ })
        giveFloatingRoom(tab, left, right);
}

void MainNavigationScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepNoticesWithPage();
    keepNoticesAboveBottomBar(true);
}

void MainNavigationScreen::keepNoticesWithPage()
{
    // Its notices (an undo of the last touch, a correction in the action list pushed
    // over it) act on this page and its match: they end with the page.
    if (NoticeHost* host = NoticeHost::of(this))
        host->openScope(this);
}

void MainNavigationScreen::hideEvent(QHideEvent* event)
{
    keepNoticesAboveBottomBar(false);
    QWidget::hideEvent(event);
}

// The inset is registered under this page and goes back to 0 when it hides; without a bottom bar
// it is 0 even while shown.
void MainNavigationScreen::keepNoticesAboveBottomBar(bool shown)
{
    if (NoticeHost* host = NoticeHost::of(this))
        host->setBottomInset(this, shown && bottomBar_ ? bottomBar_->sizeHint().height() : 0);
}

QWidget* MainNavigationScreen::buildTopBar()
{
    const AppLocalizations& t = AppLocale::texts();
    auto* bar = new TopBar(QString(), this, TopBar::Size::compact);
    bar->setObjectName(QStringLiteral("live-top-bar"));
    QToolButton* back = bar->addBack(t.mainBackToArchive());
    back->setObjectName(QStringLiteral("live-back"));
    connect(back, &QToolButton::clicked, this, &MainNavigationScreen::requestExit);

    title_ = bar->titleLabel();
    title_->setObjectName(QStringLiteral("live-title"));
    if (routines_.match)
        title_->setText(t.mainMatchTitle(routines_.match->ourTeamName, routines_.match->opponentName));

    if (readOnly_) {
        QToolButton* list = bar->addAction(AppIconKind::list, t.scoutActionListTooltip());
        list->setObjectName(QStringLiteral("live-action-list"));
        connect(list, &QToolButton::clicked, this, &MainNavigationScreen::openActionList);
    }
    return bar;
}

QWidget* MainNavigationScreen::buildBottomBar()
{
    const AppLocalizations& t = AppLocale::texts();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("live-bottom-bar"));
    // A plain child widget paints its palette's window colour only with this switched on.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);
    EdgeShadow::above(bar, 6, QColor(0, 0, 0, 30));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    auto makeItem = [&](const QString& label, const char* name, int tab) {
        auto* item = new QToolButton(bar);
        item->setObjectName(QString::fromLatin1(name));
        item->setText(label);
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setAutoRaise(true);
        item->setCursor(Qt::PointingHandCursor);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(item, &QToolButton::clicked, this, [this, tab] {
            // Notices about the other tab would be stale on this one.
            if (NoticeHost* host = NoticeHost::of(this))
                host->clear();
            selectTab(tab);
        });
        row->addWidget(item);
        return item;
    };
    scoutingButton_ = makeItem(t.mainTabScouting(), "tab-scouting", scoutingTab);
    statsButton_ = makeItem(t.mainTabStats(), "tab-stats", statsTab);
    return bar;
}

// Without the scouting button there is no bottom bar, so there is nothing to restyle. Otherwise
// the current tab gets a 28 pixel icon and bold text in the seed colour, the other a 24 pixel icon
// in grey.
void MainNavigationScreen::refreshTabButtons()
{
    if (!scoutingButton_)
        return;
    const int current = currentTab();
    struct Item {
        QToolButton* button;
        AppIconKind icon;
        int tab;
    };
    for (const Item& item : {Item{scoutingButton_, AppIconKind::editNote, scoutingTab},
                             Item{statsButton_, AppIconKind::analytics, statsTab}}) {
        const bool selected = item.tab == current;
        const QColor color = selected ? AppColors::color(AppColors::seed) : QColor(0x9E, 0x9E, 0x9E);
        const int size = selected ? 28 : 24;
        item.button->setIcon(AppIcon::icon(item.icon, color, size));
        item.button->setIconSize(QSize(size, size));
        item.button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: %2; }")
                                       .arg(color.name(), selected ? QStringLiteral("bold") : QStringLiteral("normal")));
        item.button->setChecked(selected);
    }
}

// The stack itself is the record of the current tab, so no second value has to be kept in step
// with it.
int MainNavigationScreen::currentTab() const
{
    if (readOnly_)
        return statsTab;
    return stack_->currentWidget() == stats_ ? statsTab : scoutingTab;
}

void MainNavigationScreen::selectTab(int tab)
{
    if (readOnly_) {
        stack_->setCurrentWidget(stats_);
        return;
    }
    stack_->setCurrentWidget(tab == statsTab ? stats_ : scouting_);
    refreshTabButtons();
}

// In read-only mode only statsTab has a page built for it.
QWidget* MainNavigationScreen::page(int tab) const
{
    return tab == statsTab ? stats_ : scouting_;
}

QString MainNavigationScreen::title() const
{
    return title_ ? title_->text() : QString();
}

// Stores a copy of the action and commits only if the owner accepted it. True means accepted, not
// saved: the outcome of the commit is not looked at here.
bool MainNavigationScreen::recordAction(const VolleyballAction& action)
{
    if (!routines_.owner->addAction(std::make_shared<VolleyballAction>(action)))
        return false;
    routines_.owner->commit();
    return true;
}

void MainNavigationScreen::notifyMatchChanged()
{
    routines_.owner->announce();
}

void MainNavigationScreen::requestEdit()
{
    if (routines_.onEdit)
        routines_.onEdit();
}

void MainNavigationScreen::requestExit()
{
    // Sent before onExit, which leads back to the archive, so listeners run while this page is
    // still in place.
    Q_EMIT leaving();
    if (routines_.onExit)
        routines_.onExit();
}

// Takes the same path as the top bar's back button, and reports the request as used even when no
// onExit was given.
bool MainNavigationScreen::handleBack()
{
    requestExit();
    return true;
}

void MainNavigationScreen::openActionList()
{
    if (!pages_.actionList)
        return;
    // Looked up before the list is built: the list is created without a parent, and with no
    // navigator to push it to it would be left without an owner.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    QWidget* list = ScreenErrorBox::guard([this] { return pages_.actionList(*this); });
    navigator->push(list);
}
