/*
 * Shows the active team's events as a month, a week, a day or an agenda of upcoming ones, and lets
 * the user add, edit, share, export and import them. The screen draws from one list, events_,
 * filled by reload or showRead and put on screen by refresh; a change goes to the store first and
 * comes back through one of those two. Navigation changes view_, selected_, shownYear_ and
 * shownMonth_ and redraws the chosen view. Long readings and imports run on a worker pool, and
 * loads_ tells an outdated reading from the current one. Callbacks that may outlive the screen
 * hold a QPointer to it.
 */
#include "features/calendar/CalendarScreen.h"

#include "core/AppIcon.h"
#include "features/calendar/CalendarEmptyState.h"
#include "features/calendar/CalendarLook.h"
#include "features/calendar/DayNavBar.h"
#include "features/calendar/EventCard.h"
#include "features/calendar/EventGroupList.h"
#include "features/calendar/MonthGrid.h"
#include "features/calendar/WeekStrip.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/calendar/CalendarBackupFile.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"
#include "logic/calendar/CalendarPlanPicture.h"
#include "logic/calendar/CalendarTemplateLink.h"
#include "logic/exports/ExportPicture.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/StoreGuard.h"
#include "logic/persistence/TeamsService.h"
#include "platform/BackgroundWork.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"
#include "platform/UrlLauncher.h"
#include "platform/WriteFailure.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/DeleteWithUndo.h"
#include "widgets/FocusRing.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/NoticeHost.h"
#include "widgets/TopBar.h"
#include "widgets/SessionGate.h"

#include <QCoro/QCoroTimer>
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>
#include <tuple>
#include <utility>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidgetAction>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CalendarLook;

namespace {

// One entry of a menu with a second, smaller line under its title. A click anywhere
// on it chooses it, as on a plain entry; the keyboard reaches it through the menu.
class SubtitledMenuRow : public QWidget {
public:
    // The action and the menu are held as plain pointers: buildFileMenu makes the action a child
    // of the same menu, so row, action and menu go together.
    SubtitledMenuRow(QAction* action, QMenu* menu, const QIcon& icon, const QString& title, const QString& subtitle)
        : QWidget(menu)
        , action_(action)
        , menu_(menu)
    {
        setObjectName(QStringLiteral("menu-row"));
        // Has Qt repaint the row when the pointer enters or leaves; paintEvent reads underMouse,
        // and without the repaint the highlight would lag behind the pointer.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 20, 8);
        row->setSpacing(12);
        auto* mark = new QLabel(this);
        mark->setPixmap(icon.pixmap(20, 20));
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        auto* heading = new QLabel(title, this);
        heading->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px;"));
        texts->addWidget(heading);
        auto* under = new QLabel(subtitle, this);
        under->setObjectName(QStringLiteral("menu-row-subtitle"));
        under->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
        texts->addWidget(under);
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Two ways to be highlighted: the pointer is over the row, or the menu's active entry is
        // this one, which is how a choice made with the arrow keys shows.
        if (!underMouse() && menu_->activeAction() != action_)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x26, 0x32, 0x38, 18));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release can reach the row with the pointer already off it, after a press that was
        // dragged away; that chooses nothing, as on a button.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // Closed first, so that the menu is gone before the action opens a dialog. The menu
        // deletes itself on closing, but only through the event loop, so action_ is still valid on
        // the next line.
        menu_->close();
        action_->trigger();
    }

private:
    QAction* action_;
    QMenu* menu_;
};


// Marks what takes data away: the delete entry of an event's menu and the replace button of the
// import choice.
constexpr QRgb kDanger = 0xFFE53935;
// Side of the round add button. The style rounds its corners by half of this, 28, which makes a
// circle, and placeAddButton subtracts it to find the corner position.
constexpr int kAddSide = 56;

// A dark band across the page whose content keeps the screen's reading width.
QWidget* panel(QWidget* inner, QWidget* parent)
{
    auto* band = new QWidget(parent);
    band->setAttribute(Qt::WA_StyledBackground);
    band->setObjectName(QStringLiteral("calendar-panel"));
    // The rule names the band by its object name: a bare background rule would be handed down to
    // the widgets inside it as well.
    band->setStyleSheet(QStringLiteral("#calendar-panel { background: %1; }").arg(QColor::fromRgba(kPanel).name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    // The side stretches weigh 1 each against 100 for the content. A page 408 wide gives the
    // content 400 and each side 4; at 1160 the content stops at its maximum of 760 and the
    // remaining 400 is split into 200 on each side, which centres it.
    row->addStretch(1);
    inner->setParent(band);
    inner->setMaximumWidth(kReadingWidth);
    row->addWidget(inner, 100);
    row->addStretch(1);
    return band;
}

// The widget at the screen's reading width in the middle of the page.
QWidget* centred(QWidget* inner, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    inner->setParent(box);
    inner->setMaximumWidth(kReadingWidth);
    row->addWidget(inner, 100);
    row->addStretch(1);
    return box;
}

// A scroll area without a frame or a sideways bar, its content as wide as the view. It is
// transparent so that the page colour, painted by the screen itself, shows behind the cards.
QScrollArea* plainScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

// Takes a part off the screen now and deletes it once the event that replaced it
// (a tap on one of its buttons, say) has been handled.
void discard(QWidget* widget)
{
    // The empty states passed in here exist only once a view has had nothing to show, so null is
    // an ordinary argument.
    if (!widget)
        return;
    widget->hide();
    // Without a parent the widget leaves its QStackedWidget at once and is no longer found among
    // the screen's children, although its memory is released only later.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Calls back when the watched widget is shown or resized.
class ShowOrResizeWatch : public QObject {
public:
    ShowOrResizeWatch(std::function<void()> changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter runs before the watched widget handles the event itself, so its contents may
        // not be laid out for the new size yet. The callback should therefore only queue work, as
        // queueMonthTurn does.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            changed_();
        // The event is passed on; the watch only listens and must not swallow a show or a resize.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

// Lets go of a great calendar's events on a worker: freeing tens of thousands of them
// holds a thread longer than a frame, and the window's must answer. The freed room is
// not trimmed back to the system: a trim holds the allocator's lock for seconds while
// it walks a fragmented heap, and the window's thread waits for it at its next
// allocation. The room stays with the allocator for the next reading to reuse.
template <class Held> void letGoOnWorker(Held held)
{
    (void)QtConcurrent::run(&BackgroundWork::pool(), [held = std::move(held)]() mutable { held = Held(); });
}

// The set folds several events of one day into a single entry, since the week strip only needs to
// know whether a day has one.
QSet<QDate> daysWithEvents(const QList<ScheduleEvent>& events)
{
    QSet<QDate> days;
    for (const ScheduleEvent& e : events)
        days.insert(e.date.date());
    return days;
}

} // namespace

const QString CalendarScreen::kHintId = QStringLiteral("calendar_views_and_attendance");

CalendarScreen::CalendarScreen(CalendarRoutines routines, QWidget* parent)
    : QWidget(parent)
    , routines_(std::move(routines))
{
    setObjectName(QStringLiteral("calendar-screen"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kPage));
    setPalette(palette);
    // The month on show starts as today's but is kept apart from the selected day, so that the
    // month arrows can page away without changing the selection.
    selected_ = CalendarDays::today();
    shownYear_ = selected_.year();
    shownMonth_ = selected_.month();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(t.calTitle(), this);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("calendar-back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // Looked up at the time of the click; outside a navigator the button does nothing.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    share_ = bar->addAction(AppIconKind::share, t.calSharePlanTooltip());
    share_->setObjectName(QStringLiteral("calendar-share"));
    connect(share_, &QToolButton::clicked, this, &CalendarScreen::sharePlan);
    file_ = bar->addAction(AppIconKind::importExport, t.archExportImport());
    file_->setObjectName(QStringLiteral("calendar-file"));
    connect(file_, &QToolButton::clicked, this, [this] {
        // Built anew at each click, so that its entries follow the read-only state of that moment.
        QMenu* menu = buildFileMenu();
        // Lines up the right edges of menu and button: for a button 40 wide and a menu 240 wide
        // the menu starts 200 to the left of the button, just under it.
        menu->popup(file_->mapToGlobal(QPoint(file_->width() - menu->sizeHint().width(), file_->height())));
    });
    column->addWidget(bar);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("calendar-tabs"));
    tabs_->addTab(t.calTitle());
    tabs_->addTab(t.calTabAgenda());
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    tabs_->setDocumentMode(true);
    tabs_->setCursor(Qt::PointingHandCursor);
    tabs_->setStyleSheet(QStringLiteral(
        "QTabBar { background: %1; }"
        "QTabBar::tab { background: %1; color: rgba(255,255,255,0.65); padding: 10px 16px; font-size: 13px;"
        " font-weight: bold; border: none; border-bottom: 3px solid transparent; }"
        "QTabBar::tab:selected { color: white; border-bottom: 3px solid %2; }")
            .arg(QColor::fromRgba(kPanel).name(), QColor::fromRgba(kAmber).name()));
    auto* tabBand = new QWidget(this);
    tabBand->setAttribute(Qt::WA_StyledBackground);
    tabBand->setObjectName(QStringLiteral("calendar-tab-band"));
    tabBand->setStyleSheet(QStringLiteral("#calendar-tab-band { background: %1; }").arg(QColor::fromRgba(kPanel).name()));
    auto* tabRow = new QHBoxLayout(tabBand);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->addWidget(tabs_);
    column->addWidget(tabBand);

    tabPages_ = new QStackedWidget(this);
    tabPages_->addWidget(buildCalendarTab());
    tabPages_->addWidget(buildAgendaTab());
    column->addWidget(tabPages_, 1);
    // Connected only after the tabs and their pages exist: a tab bar reports a current tab as soon
    // as its first one is added, when tabPages_ would still be unset.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        tabPages_->setCurrentIndex(index);
        if (index == 1)
            refreshAgenda(); // today may have moved on since it was built
    });

    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("calendar-add"));
    add_->setIcon(AppIcon::icon(AppIconKind::add, Qt::white, 28));
    add_->setIconSize(QSize(28, 28));
    add_->setToolTip(t.calAddEvent());
    add_->setAccessibleName(t.calAddEvent());
    add_->setCursor(Qt::PointingHandCursor);
    add_->setFixedSize(kAddSide, kAddSide);
    add_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                       "QToolButton:hover { background: #37474F; }"
                                       "QToolButton:disabled { background: #B0BEC5; }")
            .arg(QColor::fromRgba(kPanel).name())
            .arg(kAddSide / 2));
    connect(add_, &QToolButton::clicked, this, &CalendarScreen::addEvent);

    // The cards, the empty states and the add button depend on the read-only state, while the
    // events stay the same: a redraw is enough and nothing is read again.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &CalendarScreen::refresh);
    FocusRing::attach(this);

    // The tours are started from outside and may be asked for after the screen has closed, so they
    // get a guarded pointer, which tour checks after its first wait.
    const QPointer<CalendarScreen> self(this);
    tours_.add(QStringLiteral("calendar"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("calendar:detail"), [self] { return tour(self, true); });

    // Comes last because a small calendar is read and drawn within this call: refresh touches the
    // chips, the three views, the agenda and the add button, which must be built by then.
    reload();
}

CalendarScreen::~CalendarScreen()
{
    // A club's calendar takes a fifth of a second to free: the window goes on meanwhile.
    // The agenda's list shares the events and lets go of them too.
    letGoOnWorker(std::tuple(std::move(events_), std::move(agenda_), agendaList_->takeDays()));
}

QWidget* CalendarScreen::buildCalendarTab()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("calendar-tab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Made without a parent, like the month grid, the week strip and the day bar below: panel
    // gives each of them its place and its owner.
    toggle_ = new QWidget;
    toggle_->setObjectName(QStringLiteral("calendar-view-toggle"));
    auto* chipRow = new QHBoxLayout(toggle_);
    chipRow->setContentsMargins(16, 8, 16, 8);
    chipRow->setSpacing(8);
    const std::pair<View, QString> chips[] = {
        { View::day, t.calViewDay() }, { View::week, t.calViewWeek() }, { View::month, t.calViewMonth() } };
    // The chips are stored in the order day, week, month. refreshToggle and viewChip find them by
    // the positions 0, 1 and 2, so a change of order has to be made there too.
    for (const auto& [view, label] : chips) {
        auto* chip = new QPushButton(label, toggle_);
        chip->setObjectName(QStringLiteral("calendar-view-chip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        chip->setMinimumHeight(34);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgba(255,255,255,0.10); color: white; border: none; border-radius: 17px;"
            " font-size: 13px; padding: 0 10px; }"
            "QPushButton:hover { background: rgba(255,255,255,0.18); }"
            "QPushButton:checked { background: %1; color: %2; font-weight: bold; }")
                .arg(QColor::fromRgba(kAmber).name(), QColor::fromRgba(kPanel).name()));
        // A checkable button flips itself on a click, so a click on the chosen chip would leave
        // none chosen; chooseView ends in refreshToggle, which sets the three chips from view_
        // again.
        connect(chip, &QPushButton::clicked, this, [this, view = view] { chooseView(view); });
        chipRow->addWidget(chip, 1);
        chips_.append(chip);
    }
    column->addWidget(panel(toggle_, page));

    auto* hintBox = new QWidget(page);
    hint_ = new HintCard(kHintId, AppIconKind::tip, t.calHintViews(), hintBox);
    auto* hintRow = new QVBoxLayout(hintBox);
    // The gap above the card is there only with the card: a hint that is hidden from the start
    // leaves no empty strip.
    hintRow->setContentsMargins(16, hint_->isHidden() ? 0 : 12, 16, 0);
    hintRow->addWidget(hint_);
    column->addWidget(centred(hintBox, page));
    // The box that owns the layout is the receiver, so this cannot run once the captured layout is
    // gone.
    connect(hint_, &HintCard::dismissed, hintBox, [hintRow] { hintRow->setContentsMargins(16, 0, 16, 0); });

    // Its pages are added in the order month, week, day, which is not the order of the chips;
    // refreshToggle translates between the two.
    viewPages_ = new QStackedWidget(page);
    column->addWidget(viewPages_, 1);

    // Month: the grid and the month's events in one scroll.
    monthScroll_ = plainScroll(viewPages_);
    monthScroll_->setObjectName(QStringLiteral("calendar-month-scroll"));
    auto* monthContent = new QWidget;
    auto* monthColumn = new QVBoxLayout(monthContent);
    monthColumn->setContentsMargins(0, 0, 0, 0);
    monthColumn->setSpacing(0);
    monthGrid_ = new MonthGrid;
    monthColumn->addWidget(panel(monthGrid_, monthContent));
    monthColumn_ = new QWidget;
    monthColumn_->setObjectName(QStringLiteral("calendar-month-events"));
    monthColumnLayout_ = new QVBoxLayout(monthColumn_);
    monthColumnLayout_->setContentsMargins(16, 12, 16, 0);
    monthColumnLayout_->setSpacing(0);
    // Room the list is given beyond its days goes under them, and the list grows before
    // its days are placed when one joins: spread or squeezed, every day shown would be
    // moved and laid out again each time.
    monthColumnLayout_->addStretch(1);
    monthColumnLayout_->setSizeConstraint(QLayout::SetMinimumSize);
    monthColumn->addWidget(centred(monthColumn_, monthContent));
    monthColumn->addSpacing(kListEndRoom);
    // Takes the spare height of a tall window, so that a short month stays at the top.
    monthColumn->addStretch(1);
    monthScroll_->setWidget(monthContent);
    viewPages_->addWidget(monthScroll_);
    // More of the month is built as it scrolls, as the window grows and when it comes
    // into sight (from the agenda or another view).
    connect(monthScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CalendarScreen::queueMonthTurn);
    connect(monthScroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CalendarScreen::queueMonthTurn);
    // The viewport is watched, not the scroll area, because its height is what
    // buildMonthWhileInView measures against.
    monthScroll_->viewport()->installEventFilter(new ShowOrResizeWatch([this] { queueMonthTurn(); }, monthScroll_));
    connect(monthGrid_, &MonthGrid::previousMonth, this, &CalendarScreen::previousMonth);
    connect(monthGrid_, &MonthGrid::nextMonth, this, &CalendarScreen::nextMonth);
    connect(monthGrid_, &MonthGrid::dayTapped, this, &CalendarScreen::selectDay);

    // The month, the week, the day and the agenda get their cards from the same buildEventCard, so
    // a click and a menu work alike in each of them.
    const EventGroupList::CardFactory cards = [this](const ScheduleEvent& event, QWidget* parent) {
        return buildEventCard(event, parent);
    };

    // Week: the strip and the week's events below it.
    auto* weekPage = new QWidget(viewPages_);
    auto* weekColumn = new QVBoxLayout(weekPage);
    weekColumn->setContentsMargins(0, 0, 0, 0);
    weekColumn->setSpacing(0);
    weekStrip_ = new WeekStrip;
    weekColumn->addWidget(panel(weekStrip_, weekPage));
    // Keeps the list as a lasting page; a week without events adds an empty state beside it, and
    // refreshWeek chooses which of the two is current. dayBody_ and agendaBody_ work the same way.
    weekBody_ = new QStackedWidget(weekPage);
    weekList_ = new EventGroupList(cards, weekBody_);
    weekList_->setObjectName(QStringLiteral("calendar-week-list"));
    weekBody_->addWidget(weekList_);
    weekColumn->addWidget(weekBody_, 1);
    viewPages_->addWidget(weekPage);
    connect(weekStrip_, &WeekStrip::previousWeek, this, &CalendarScreen::previousWeek);
    connect(weekStrip_, &WeekStrip::nextWeek, this, &CalendarScreen::nextWeek);
    connect(weekStrip_, &WeekStrip::dayTapped, this, &CalendarScreen::selectDay);

    // Day: the day between arrows and its events.
    auto* dayPage = new QWidget(viewPages_);
    auto* dayColumn = new QVBoxLayout(dayPage);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(0);
    dayNav_ = new DayNavBar;
    dayColumn->addWidget(panel(dayNav_, dayPage));
    dayBody_ = new QStackedWidget(dayPage);
    dayList_ = new EventGroupList(cards, dayBody_);
    dayList_->setObjectName(QStringLiteral("calendar-day-list"));
    dayBody_->addWidget(dayList_);
    dayColumn->addWidget(dayBody_, 1);
    viewPages_->addWidget(dayPage);
    connect(dayNav_, &DayNavBar::previousDay, this, &CalendarScreen::previousDay);
    connect(dayNav_, &DayNavBar::nextDay, this, &CalendarScreen::nextDay);
    connect(dayNav_, &DayNavBar::dayPicked, this, &CalendarScreen::selectDay);
    return page;
}

// Builds only the frame of the agenda; its days come with the refresh at the end of the
// constructor, or once a long reading is done.
QWidget* CalendarScreen::buildAgendaTab()
{
    agendaBody_ = new QStackedWidget(this);
    agendaBody_->setObjectName(QStringLiteral("calendar-agenda"));
    agendaList_ = new EventGroupList(
        [this](const ScheduleEvent& event, QWidget* parent) { return buildEventCard(event, parent); }, agendaBody_);
    agendaList_->setObjectName(QStringLiteral("calendar-agenda-list"));
    agendaBody_->addWidget(agendaList_);
    return agendaBody_;
}

// Reads the active team's events again. A small calendar is read and drawn before this returns;
// for a great one it returns at once, and the events shown so far stay until showRead replaces
// them.
void CalendarScreen::reload()
{
    // Raised on the direct way too, so that an older reading still under way loses: if reading 4
    // is running and this call makes the number 5, the result of 4 no longer matches and is
    // dropped.
    const quint64 generation = ++loads_;
    // The events are one value of the settings file: a file under the limit holds a
    // list under it, and a larger file sends the reading to a worker without the
    // window's thread copying the value (tens of megabytes) only to learn its size.
    const QFileInfo settings(Preferences::defaultFilePath());
    if ((!settings.exists() || settings.size() < kWorkerReadBytes) && ScheduleService::storedBytes() < kWorkerReadBytes) {
        events_ = ScheduleService::loadForActiveTeam();
        // The sorted agenda belongs to the list it was made from. Without it refreshAgenda sorts
        // the new events itself, which is cheap at this size.
        agenda_.reset();
        refresh();
        return;
    }
    // A club's many seasons take seconds to read, and their agenda a while to sort:
    // the window answers meanwhile and shows them once read. A later reload or
    // import wins over this one.
    const QPointer<CalendarScreen> self(this);
    // Taken on the window's thread and carried through to showRead, which has to know for which
    // day the worker sorted the agenda.
    const QDate today = CalendarDays::today();
    (void)QtConcurrent::run(&BackgroundWork::pool(), [today] {
        QList<ScheduleEvent> events = ScheduleService::loadForActiveTeam();
        // The index is made from the list before the list is moved into the result.
        CalendarDays::DayIndex agenda = CalendarDays::DayIndex::upcoming(events, today);
        return std::pair(std::move(events), std::move(agenda));
    }).then(qApp, [self, generation, today](std::pair<QList<ScheduleEvent>, CalendarDays::DayIndex> read) {
        // Runs on the window's thread with the application as its receiver, so it is reached even
        // when the screen has closed; the result then still goes to a worker to be freed.
        if (self && self->loads_ == generation)
            self->showRead(std::move(read.first), std::move(read.second), today);
        else
            letGoOnWorker(std::move(read));
    });
}

// Takes over a list that is already in memory together with its sorted agenda, without reading the
// store. Both reload's worker and a finished import end here.
void CalendarScreen::showRead(QList<ScheduleEvent> events, CalendarDays::DayIndex agenda, const QDate& day)
{
    // The views let go of the calendar shown so far as they take the new one; what is
    // left of it is freed on a worker.
    auto shown = std::pair(std::exchange(events_, std::move(events)), std::exchange(agenda_, std::move(agenda)));
    // Set before the refresh, because refreshAgenda compares it with today to decide whether
    // agenda_ can be used.
    agendaDay_ = day;
    refresh();
    letGoOnWorker(std::move(shown));
}

bool CalendarScreen::readOnly() const
{
    return ReadOnlyMode::active();
}

// Draws again from events_ without reading the store. Of the three calendar views only the chosen
// one is redrawn, since setView redraws another when it is chosen; the agenda is redrawn whichever
// tab is in front.
void CalendarScreen::refresh()
{
    refreshToggle();
    refreshCalendarView();
    refreshAgenda();
    refreshAddButton();
}

void CalendarScreen::refreshToggle()
{
    const View order[] = { View::day, View::week, View::month };
    for (int i = 0; i < 3; ++i)
        chips_[i]->setChecked(order[i] == view_);
    // Page positions, not chip positions: the day view has chip 0 but page 2, the month chip 2 but
    // page 0.
    viewPages_->setCurrentIndex(view_ == View::month ? 0 : view_ == View::week ? 1 : 2);
}

void CalendarScreen::refreshCalendarView()
{
    switch (view_) {
    case View::month: refreshMonth(); break;
    case View::week: refreshWeek(); break;
    case View::day: refreshDay(); break;
    }
}

// Draws the grid at once and starts the list below it from the beginning. The list is built in
// turns: monthDays_ holds the days of the month, monthDay_ and monthCard_ the place reached, and a
// null monthDays_ means that nothing is left to build.
void CalendarScreen::refreshMonth()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QDate today = CalendarDays::today();
    const QList<ScheduleEvent> shown = CalendarDays::ofMonth(events_, shownYear_, shownMonth_);
    // Day numbers are enough here, as the events were already narrowed to one month; several
    // events on the 14th make one dot.
    QSet<int> dots;
    for (const ScheduleEvent& e : shown)
        dots.insert(e.date.day());
    monthGrid_->showMonth(shownYear_, shownMonth_, selected_, today, dots);

    // The month's old days go a few at a time, as they were built.
    EventGroupList::discardInTurns(monthColumnLayout_);
    if (shown.isEmpty()) {
        // Stops a turn that is still queued from adding cards below the empty state.
        monthDays_.reset();
        auto* empty = new CalendarEmptyState(CalendarEmptyState::Size::compact, t.calNoEventsMonth(), t.calAddEvent(),
            bool(routines_.editor), !readOnly(), monthColumn_);
        connect(empty, &CalendarEmptyState::addClicked, this, &CalendarScreen::addEvent);
        // The last item of the layout is the stretch that takes the spare room; inserting at count
        // minus one keeps it last.
        monthColumnLayout_->insertWidget(monthColumnLayout_->count() - 1, empty);
        return;
    }
    monthDays_ = std::make_shared<const CalendarDays::DayIndex>(CalendarDays::DayIndex::of(CalendarDays::groupByDay(shown)));
    // The place has to go back to the start along with the new index: an old position could lie
    // beyond the end of a shorter month.
    monthDay_ = 0;
    monthCard_ = 0;
    monthDayEvents_ = {};
    // A month out of sight (under the agenda) is built when it comes into sight: the
    // turn that refreshes every view builds the cards of the one in sight alone.
    if (monthColumn_->isVisible())
        buildMonthMore();
    // The first turn may not fill the view; the queued one measures what is there and goes on if
    // needed.
    queueMonthTurn();
}

void CalendarScreen::queueMonthTurn()
{
    // One waiting turn is enough: a single scroll can bring many value and range changes, and they
    // fold into one measurement.
    if (monthTurnQueued_ || !monthDays_)
        return;
    monthTurnQueued_ = true;
    // Queued: the cards just built are laid out before the view is measured again.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the building, which queues the next turn itself and would be refused
        // while the flag is set.
        monthTurnQueued_ = false;
        buildMonthWhileInView();
    });
}

void CalendarScreen::buildMonthWhileInView()
{
    // A hidden month ends the chain of turns here; the show event of the viewport starts it again.
    if (!monthDays_ || !monthColumn_->isVisible())
        return;
    // The bar's maximum less its value is the height still below the view. In a viewport 600 high
    // with a maximum of 2000, a value of 1300 leaves 700 and nothing is built; at 1400 the 600
    // left is no more than a screen, and the next cards are made.
    const QScrollBar* bar = monthScroll_->verticalScrollBar();
    // Built down to a screen below the view: the next cards are there before they
    // scroll in, and a wheel turn or a page down never shows a gap.
    if (bar->maximum() - bar->value() > monthScroll_->viewport()->height())
        return;
    buildMonthMore();
    // Each turn asks for another, so small batches follow one another until a screen's height lies
    // below the view or the month is complete.
    queueMonthTurn();
}

// Adds one batch of cards at the place where the last turn stopped, and moves monthDay_ and
// monthCard_ on. It builds without measuring the view; buildMonthWhileInView decides whether a
// batch is due.
void CalendarScreen::buildMonthMore()
{
    if (!monthDays_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QDate today = CalendarDays::today();
    const EventGroupList::CardFactory cards = [this](const ScheduleEvent& event, QWidget* parent) {
        return buildEventCard(event, parent);
    };
    // A turn builds a few cards, out of sight into one block of a fixed height,
    // polished and laid out before it joins the list: the days already shown keep
    // their size and place, so a turn costs the same at the month's end as at its
    // start. A day of more cards than a turn's goes on in the next turn, under no pill.
    const CalendarDays::DayIndex& days = *monthDays_;
    auto* batch = new QWidget(monthColumn_);
    batch->setObjectName(QStringLiteral("calendar-month-batch"));
    batch->hide();
    auto* column = new QVBoxLayout(batch);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    qsizetype built = 0;
    int daysBuilt = 0;
    // Two limits end a turn: the number of cards, and the number of day parts, so that a run of
    // days with one event each cannot grow the batch either.
    while (monthDay_ < days.size() && built < EventGroupList::kCardsPerTurn && daysBuilt < EventGroupList::kBatch) {
        // Fetched when a day begins and kept in a member, so a day cut by the end of a turn goes
        // on from the same events in the next one.
        if (monthCard_ == 0)
            monthDayEvents_ = days.group(monthDay_);
        // What is left of the day, but no more than the turn has room for. Were a turn 12 cards, a
        // day of 20 events would give 12 now and min(8, 12) = 8 in the next turn, which would have
        // 4 places left for the following day.
        const qsizetype take
            = std::min<qsizetype>(monthDayEvents_.events.size() - monthCard_, EventGroupList::kCardsPerTurn - built);
        const bool dayStarts = monthCard_ == 0;
        const CalendarDays::DayGroup part { monthDayEvents_.day, monthDayEvents_.events.mid(monthCard_, take) };
        // Only the part that opens a day gets its label and, except for the month's first day, the
        // gap of 8 above it; a continued part joins on to the cards before it without either.
        column->addWidget(EventGroupList::buildGroup(part,
            dayStarts ? CalendarDateTexts::dayLabel(part.day, today, false, t) : QString(), part.day == today,
            dayStarts && monthDay_ > 0 ? 8 : 0, cards, batch));
        built += take;
        monthCard_ += take;
        ++daysBuilt;
        // The day is used up: the next round starts at card 0 of the following one. Otherwise the
        // position stays inside this day for the next turn.
        if (monthCard_ >= monthDayEvents_.events.size()) {
            ++monthDay_;
            monthCard_ = 0;
            monthDayEvents_ = {};
        }
    }
    EventGroupList::seal(batch);
    monthColumnLayout_->insertWidget(monthColumnLayout_->count() - 1, batch);
    batch->show();
    // Null tells the scroll and resize handlers that the month is complete. It comes last because
    // days refers to the index released here.
    if (monthDay_ >= days.size())
        monthDays_.reset();
}

// Draws the strip and the events of the week that selected_ picks. The old empty state is
// discarded on each call and a new one made if needed, so its button follows the present read-only
// state.
void CalendarScreen::refreshWeek()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QDate today = CalendarDays::today();
    const QList<ScheduleEvent> shown = CalendarDays::ofWeek(events_, selected_);
    weekStrip_->showWeek(selected_, today, daysWithEvents(shown));
    discard(weekEmpty_);
    if (shown.isEmpty()) {
        weekEmpty_ = new CalendarEmptyState(CalendarEmptyState::Size::compact, t.calNoEventsWeek(), t.calAddEvent(),
            bool(routines_.editor), !readOnly(), weekBody_);
        connect(weekEmpty_, &CalendarEmptyState::addClicked, this, &CalendarScreen::addEvent);
        weekBody_->addWidget(weekEmpty_);
        weekBody_->setCurrentWidget(weekEmpty_);
        // The list is emptied although it is out of sight: calendarCards searches the whole page,
        // hidden list included, and would otherwise still find the cards of the week before.
        weekList_->setGroups({}, {}, today);
        return;
    }
    // The label function takes the guarded pointer and the day by value, so it depends neither on
    // the screen nor on anything local to this call.
    const QPointer<CalendarScreen> self(this);
    weekList_->setGroups(CalendarDays::groupByDay(shown),
        [self, today](const QDate& day) {
            return self ? CalendarDateTexts::dayLabel(day, today, false, AppLocale::textsOf(self)) : QString();
        },
        today);
    weekBody_->setCurrentWidget(weekList_);
}

void CalendarScreen::refreshDay()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QDate today = CalendarDays::today();
    dayNav_->showDay(selected_, today);
    const QList<ScheduleEvent> shown = CalendarDays::ofDay(events_, selected_);
    discard(dayEmpty_);
    if (shown.isEmpty()) {
        dayEmpty_ = new CalendarEmptyState(CalendarEmptyState::Size::compact, t.calNoEventsDay(), t.calAddEvent(),
            bool(routines_.editor), !readOnly(), dayBody_);
        connect(dayEmpty_, &CalendarEmptyState::addClicked, this, &CalendarScreen::addEvent);
        dayBody_->addWidget(dayEmpty_);
        dayBody_->setCurrentWidget(dayEmpty_);
        dayList_->setGroups({}, {}, today);
        return;
    }
    // One group for the one day, passed without a label function: the bar above already names the
    // day.
    dayList_->setGroups({ CalendarDays::DayGroup { selected_, shown } }, {}, today);
    dayBody_->setCurrentWidget(dayList_);
}

// Shows the upcoming events by day, using the agenda sorted on a worker when there is one for
// today. If that was sorted on the 3rd and the tab is opened on the 4th, agendaDay_ no longer
// matches and the events are sorted here again.
void CalendarScreen::refreshAgenda()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Asked for once, so that the check of the sorted agenda, the sorting and the labels agree on
    // the day even if midnight passes during the call.
    const QDate today = CalendarDays::today();
    // Sorted on a worker along with a great calendar's reading, unless the day turned since.
    CalendarDays::DayIndex days = agenda_ && agendaDay_ == today ? *agenda_ : CalendarDays::DayIndex::upcoming(events_, today);
    discard(agendaEmpty_);
    if (days.isEmpty()) {
        agendaEmpty_ = new CalendarEmptyState(CalendarEmptyState::Size::large, t.calNoUpcoming(), t.calAddFirstEvent(),
            bool(routines_.editor), !readOnly(), agendaBody_);
        connect(agendaEmpty_, &CalendarEmptyState::addClicked, this, &CalendarScreen::addEvent);
        agendaBody_->addWidget(agendaEmpty_);
        agendaBody_->setCurrentWidget(agendaEmpty_);
        agendaList_->setGroups({}, {}, today);
        return;
    }
    const QPointer<CalendarScreen> self(this);
    agendaList_->setDays(std::move(days),
        [self, today](const QDate& day) {
            return self ? CalendarDateTexts::dayLabel(day, today, true, AppLocale::textsOf(self)) : QString();
        },
        today);
    agendaBody_->setCurrentWidget(agendaList_);
}

void CalendarScreen::refreshAddButton()
{
    // A device that lost the account keeps the button in sight, disabled with the
    // cause named; a followed team has none.
    add_->setVisible((!readOnly() || SessionGate::takenOver()) && bool(routines_.editor));
    SessionGate::hold(add_);
    placeAddButton();
}

bool CalendarScreen::event(QEvent* event)
{
    // Deleting a busy month's hundreds of cards at once holds the window a fifth of a
    // second: a closed calendar deletes a few of them a turn, out of sight, then itself.
    if (event->type() == QEvent::DeferredDelete) {
        // Looks at all depths, so cards of days that were discarded but not yet deleted are
        // counted too and go in the same small turns.
        const QList<EventCard*> cards = findChildren<EventCard*>();
        if (!cards.isEmpty()) {
            monthDays_.reset(); // the month's later days are not built any more
            hide();
            for (qsizetype i = 0; i < cards.size() && i < EventGroupList::kCardsDeletedPerTurn; ++i)
                delete cards[i];
            deleteLater();
            // Counts as handled without reaching QWidget::event, which would delete the screen and
            // its remaining cards in one go. Once no card is left the event does go on to it.
            return true;
        }
    }
    return QWidget::event(event);
}

void CalendarScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void CalendarScreen::placeAddButton()
{
    // The button belongs to no layout, so it is placed by hand 20 pixels from the right and bottom
    // edges: in a screen of 800 by 600 it sits at 800 - 56 - 20 = 724 and 600 - 56 - 20 = 524.
    add_->move(width() - kAddSide - 20, height() - kAddSide - 20);
    // Keeps the button above the pages, with which it shares the screen as its parent.
    add_->raise();
}

QPushButton* CalendarScreen::viewChip(View view) const
{
    return chips_.value(view == View::day ? 0 : view == View::week ? 1 : 2);
}

// Switches the view and leaves the month on show as it is; the view chips go through chooseView,
// which may move the month first.
void CalendarScreen::setView(View view)
{
    view_ = view;
    refreshToggle();
    refreshCalendarView();
}

void CalendarScreen::chooseView(View view)
{
    // The month chip returns to the month of the selected day. With 14 March selected and the grid
    // paged on to June, a tap on the chip shows March again.
    if (view == View::month) {
        shownYear_ = selected_.year();
        shownMonth_ = selected_.month();
    }
    setView(view);
}

// The one way to change the selected day: taps in the grid and the strip, the day bar and the week
// and day arrows end here. The month on show does not follow; chooseView catches it up when the
// month chip is tapped.
void CalendarScreen::selectDay(const QDate& day)
{
    // An invalid date is ignored, so that selected_ remains a real day on which the week, the day
    // and a new event can be based.
    if (!day.isValid())
        return;
    selected_ = day;
    refreshCalendarView();
}

void CalendarScreen::previousMonth()
{
    // Counted from the 1st, which each month has, and the year follows: one month back from
    // January 2025 is December 2024. The selected day is left alone.
    const QDate first = QDate(shownYear_, shownMonth_, 1).addMonths(-1);
    shownYear_ = first.year();
    shownMonth_ = first.month();
    refreshCalendarView();
}

void CalendarScreen::nextMonth()
{
    const QDate first = QDate(shownYear_, shownMonth_, 1).addMonths(1);
    shownYear_ = first.year();
    shownMonth_ = first.month();
    refreshCalendarView();
}

void CalendarScreen::previousWeek()
{
    selectDay(selected_.addDays(-7));
}

void CalendarScreen::nextWeek()
{
    selectDay(selected_.addDays(7));
}

void CalendarScreen::previousDay()
{
    selectDay(selected_.addDays(-1));
}

void CalendarScreen::nextDay()
{
    selectDay(selected_.addDays(1));
}

void CalendarScreen::showAgenda(bool agenda)
{
    // Goes through the tab bar, whose change signal switches the page and refreshes the agenda.
    // When the tab is already current there is no signal and nothing is redrawn.
    tabs_->setCurrentIndex(agenda ? 1 : 0);
}

bool CalendarScreen::agendaShown() const
{
    return tabs_->currentIndex() == 1;
}

namespace {

// What the view shows: the days it let go of stay, hidden, until they are deleted.
QList<EventCard*> cardsIn(const QWidget* root)
{
    QList<EventCard*> cards;
    // A null root gives an empty list, so the callers need no check of their own.
    if (!root)
        return cards;
    for (EventCard* card : root->findChildren<EventCard*>())
        if (!EventGroupList::discarded(card, root))
            cards.append(card);
    return cards;
}

QStringList pillsIn(const QWidget* root)
{
    QStringList texts;
    if (!root)
        return texts;
    // The labels are found by their object name alone: renaming it where they are built would
    // empty this list without any error.
    for (const QLabel* pill : root->findChildren<QLabel*>(QStringLiteral("calendar-day-pill")))
        if (!EventGroupList::discarded(pill, root))
            texts << pill->text();
    return texts;
}

} // namespace

// For the month these are the cards built so far, which can be fewer than its events until the
// view has been scrolled down.
QList<EventCard*> CalendarScreen::calendarCards() const
{
    return cardsIn(viewPages_->currentWidget());
}

QList<EventCard*> CalendarScreen::agendaCards() const
{
    return cardsIn(agendaList_->widget());
}

QStringList CalendarScreen::calendarPillTexts() const
{
    return pillsIn(viewPages_->currentWidget());
}

QStringList CalendarScreen::agendaPillTexts() const
{
    return pillsIn(agendaList_->widget());
}

CalendarEmptyState* CalendarScreen::calendarEmptyState() const
{
    switch (view_) {
    case View::month:
        // The month keeps no pointer to its empty state, which stands in the same column as the
        // days and is discarded along with them. It is therefore searched for, passing over any
        // that are waiting for deletion.
        for (CalendarEmptyState* empty : monthColumn_->findChildren<CalendarEmptyState*>()) {
            if (!EventGroupList::discarded(empty, monthColumn_))
                return empty;
        }
        return nullptr;
    case View::week: return weekEmpty_;
    case View::day: return dayEmpty_;
    }
    return nullptr;
}

CalendarEmptyState* CalendarScreen::agendaEmptyState() const
{
    return agendaEmpty_;
}

// Makes a card whose signals lead back here. The event is taken from the card at the time of the
// click, and the captured pointer is the sender itself, so it is valid whenever the connection
// fires.
QWidget* CalendarScreen::buildEventCard(const ScheduleEvent& event, QWidget* parent)
{
    auto* card = new EventCard(event, !readOnly() && bool(routines_.editor), parent);
    connect(card, &EventCard::clicked, this, [this, card] { editEvent(card->event()); });
    connect(card, &EventCard::menuRequested, this, [this, card] { popUpMenu(card); });
    return card;
}

void CalendarScreen::popUpMenu(EventCard* card)
{
    QMenu* menu = buildEventMenu(card->event());
    const QWidget* anchor = card->menuButton();
    // Opens just below the card's menu button with the right edges in line, as the file menu does.
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height())));
}

// Decides what can be done with an event, in the order shown: buildEventMenu makes an entry for
// each key and runMenuAction asks again before acting. With all routines set, a match of a
// writable team gives edit, duplicate, calendar, archive and delete; for a read-only team it gives
// suggest and calendar.
QStringList CalendarScreen::menuKeys(const ScheduleEvent& event) const
{
    QStringList keys;
    if (readOnly()) {
        if (routines_.suggest)
            keys << QStringLiteral("suggest");
        keys << QStringLiteral("calendar");
        return keys;
    }
    if (routines_.editor)
        keys << QStringLiteral("edit") << QStringLiteral("duplicate");
    keys << QStringLiteral("calendar");
    if (event.type == EventType::match && routines_.addToArchive)
        keys << QStringLiteral("archive");
    keys << QStringLiteral("delete");
    return keys;
}

QMenu* CalendarScreen::buildEventMenu(const ScheduleEvent& event)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calendar-event-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = QColor::fromRgba(AppColors::seed);
    for (const QString& key : menuKeys(event)) {
        // The starting icon is the one for the calendar key, which sets only its label below. A
        // new key in menuKeys needs a branch here and one in runMenuAction, or it shows as an
        // entry without text that does nothing.
        AppIconKind icon = AppIconKind::eventAvailable;
        QString label;
        QColor color = ink;
        if (key == QLatin1String("suggest")) {
            icon = AppIconKind::editNote;
            label = t.proposalSuggestAction();
        } else if (key == QLatin1String("edit")) {
            icon = AppIconKind::edit;
            label = t.commonEdit();
        } else if (key == QLatin1String("duplicate")) {
            icon = AppIconKind::copy;
            label = t.commonDuplicate();
        } else if (key == QLatin1String("calendar")) {
            label = t.calMenuAddToCalendar();
        } else if (key == QLatin1String("archive")) {
            icon = AppIconKind::archiveBox;
            label = t.calMenuToArchive();
        } else if (key == QLatin1String("delete")) {
            // Sets the deletion apart from the entries above it, in addition to its red icon.
            menu->addSeparator();
            icon = AppIconKind::bin;
            label = t.commonDelete();
            color = QColor::fromRgba(kDanger);
        }
        QAction* action = menu->addAction(AppIcon::icon(icon, color, 20), label);
        action->setObjectName(QStringLiteral("event-menu-") + key);
        action->setData(key);
        // The event is captured by value: a reload while the menu is open can delete the card that
        // the reference came from.
        connect(action, &QAction::triggered, this, [this, key, event] { runMenuAction(key, event); });
    }
    return menu;
}

void CalendarScreen::runMenuAction(const QString& key, const ScheduleEvent& event)
{
    // What the menu offers now decides, also for a menu opened before the team
    // became read-only.
    if (!menuKeys(event).contains(key))
        return;
    // The routine can be called unchecked, as menuKeys lists this key only when it is set.
    if (key == QLatin1String("suggest"))
        routines_.suggest(this, event);
    else if (key == QLatin1String("edit"))
        editEvent(event);
    else if (key == QLatin1String("duplicate"))
        duplicateEvent(event);
    else if (key == QLatin1String("calendar"))
        addToCalendar(event);
    else if (key == QLatin1String("archive"))
        addToArchive(event);
    else if (key == QLatin1String("delete"))
        deleteEvent(event);
}

// Tells the caller whether to go on as if the write had worked, and otherwise shows the cause: a
// refused write gets the read-only text, another failure the general one about saving.
bool CalendarScreen::reportWrite(WriteResult result)
{
    // The guided tour runs on demo data that is never written: it goes on as if saved.
    if (result == WriteResult::saved || (result == WriteResult::refused && DemoMode::active()))
        return true;
    const AppLocalizations& t = AppLocale::textsOf(this);
    AppFeedback::problem(this, result == WriteResult::refused ? SessionGate::readOnlyRefusal(this) : t.statsSaveFailed());
    return false;
}

void CalendarScreen::saveAndReload(const std::optional<ScheduleEvent>& event)
{
    // The editor answers with nothing when the user cancelled, and then there is neither a write
    // nor a reload.
    if (!event)
        return;
    reportWrite(ScheduleService::addOrUpdate(*event));
    // Also after a write that failed: the screen goes back to what the store really holds.
    reload();
}

void CalendarScreen::addEvent()
{
    if (SessionGate::refuse(this) || readOnly() || !routines_.editor)
        return;
    const QPointer<CalendarScreen> self(this);
    // The day proposed is the one selected in the calendar tab, also when the button of an empty
    // agenda was pressed. No event and no duplication make this a new entry.
    routines_.editor(this, std::nullopt, DateTime::fromDate(selected_), false,
        [self](std::optional<ScheduleEvent> event) {
            // The event is stored even when the screen has closed meanwhile.
            if (self) {
                self->saveAndReload(event);
            } else if (event && ScheduleService::addOrUpdate(*event) != WriteResult::saved) {
                // With the screen gone there is no place left to show a message, so a failed write
                // is noted in the log.
                qWarning().noquote() << "Calendario: evento non salvato dopo la chiusura:" << event->id;
            }
        });
}

void CalendarScreen::editEvent(const ScheduleEvent& event)
{
    // Asked here as well because a click on a card comes straight to this method without passing
    // menuKeys.
    if (readOnly() || !routines_.editor)
        return;
    const QPointer<CalendarScreen> self(this);
    routines_.editor(this, event, event.date, false, [self](std::optional<ScheduleEvent> edited) {
        if (self) {
            self->saveAndReload(edited);
        } else if (edited && ScheduleService::addOrUpdate(*edited) != WriteResult::saved) {
            qWarning().noquote() << "Calendario: evento non salvato dopo la chiusura:" << edited->id;
        }
    });
}

void CalendarScreen::duplicateEvent(const ScheduleEvent& event)
{
    if (readOnly() || !routines_.editor)
        return;
    const QPointer<CalendarScreen> self(this);
    // Copied now, since the answer comes later, when the event behind the reference may be gone.
    const QString originalId = event.id;
    routines_.editor(this, event, event.date, true, [self, originalId](std::optional<ScheduleEvent> copy) {
        // A copy never takes the original's place: under the same id it would replace it.
        if (copy && copy->id == originalId)
            copy->id.clear();
        if (self) {
            self->saveAndReload(copy);
        } else if (copy && ScheduleService::addOrUpdate(*copy) != WriteResult::saved) {
            qWarning().noquote() << "Calendario: copia non salvata dopo la chiusura";
        }
    });
}

void CalendarScreen::deleteEvent(const ScheduleEvent& event)
{
    if (readOnly())
        return;
    const QPointer<CalendarScreen> self(this);
    // The removal works from a copy of the id alone, so it depends neither on the card nor on the
    // screen; only the reload afterwards needs the screen.
    const QString id = event.id;
    deleteWithUndo(this, [id] { return ScheduleService::remove(id); }, TrashKind::event,
        DeleteWithUndo::eventLabel(event), [self] {
            if (self)
                self->reload();
        });
}

void CalendarScreen::addToArchive(const ScheduleEvent& event)
{
    if (readOnly() || event.type != EventType::match || !routines_.addToArchive)
        return;
    const QPointer<CalendarScreen> self(this);
    routines_.addToArchive(event, [self](EventArchiveResult result) {
        if (!self)
            return;
        const AppLocalizations& t = AppLocale::textsOf(self);
        switch (result) {
        case EventArchiveResult::added: AppFeedback::info(self, t.calToArchiveDone()); break;
        case EventArchiveResult::alreadyThere: AppFeedback::info(self, t.calToArchiveAlready()); break;
        // Needs no message: the type was checked above, before the routine was called.
        case EventArchiveResult::notAMatch: break;
        case EventArchiveResult::noTeam: AppFeedback::info(self, t.calToArchiveNoTeam()); break;
        case EventArchiveResult::failed: AppFeedback::problem(self, t.dataOperationFailed()); break;
        }
    });
}

// Opens a link made from the event and writes nothing to the store, which is why menuKeys offers
// it for a read-only team too.
void CalendarScreen::addToCalendar(const ScheduleEvent& event)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (!UrlLauncher::open(CalendarTemplateLink::forEvent(event, t)))
        AppFeedback::info(this, t.calGcalOpenError());
}

QWidget* CalendarScreen::addButtonWidget() const
{
    return add_;
}

QWidget* CalendarScreen::shareButtonWidget() const
{
    return share_;
}

// Finds the menu button of the first card shown in the tab in front, for the detailed tour. Null
// when there is none, for example without events.
QWidget* CalendarScreen::firstMenuButton() const
{
    const QList<EventCard*> cards = agendaShown() ? agendaCards() : calendarCards();
    for (EventCard* card : cards) {
        if (card->isVisible())
            return card->menuButton();
    }
    return nullptr;
}

QCoro::Task<bool> CalendarScreen::tour(QPointer<CalendarScreen> screen, bool detailed)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    // The screen can close during the wait, so the pointer is checked before its first use; false
    // then reports that no tour was shown.
    if (!screen)
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QList<SpotlightStep> steps;
    auto add = [&steps](QList<SpotlightTarget> targets, QString title, QString body, qreal radius) {
        SpotlightStep step;
        step.targets = std::move(targets);
        step.title = std::move(title);
        step.body = std::move(body);
        step.padding = 6;
        step.radius = radius;
        steps.append(step);
    };
    // Makes a target from a function instead of a widget, so the part is looked up when it is
    // asked for: cards are replaced on each refresh, and the button found now might be gone by
    // then. A hidden part counts as missing.
    auto find = [screen](QWidget* (CalendarScreen::*part)() const) {
        return SpotlightTarget(std::function<QWidget*()>([screen, part]() -> QWidget* {
            if (!screen)
                return nullptr;
            QWidget* widget = (screen.data()->*part)();
            return widget && widget->isVisible() ? widget : nullptr;
        }));
    };
    add({ SpotlightTarget(screen->toggle_), SpotlightTarget(screen->monthColumn_) }, t.calTourViewsTitle(),
        t.calTourViewsBody(), 12);
    // Belongs to the step just added, so it has to stay right after it. It brings the calendar tab
    // and the month view to the front, because the step points at the month's events.
    steps.last().before = [screen] {
        if (screen) {
            screen->showAgenda(false);
            screen->setView(View::month);
        }
    };
    add({ find(&CalendarScreen::addButtonWidget) }, t.calTourAddTitle(), t.calTourAddBody(), 30);
    add({ find(&CalendarScreen::shareButtonWidget) }, t.calTourShareTitle(), t.calTourShareBody(), 24);
    if (detailed) {
        add({ find(&CalendarScreen::firstMenuButton) }, t.calTourMenuTitle(), t.calTourMenuBody(), 24);
        // This step and the two after it name no target: they explain matters without pointing at
        // a part of this screen.
        add({}, t.calTourAttTitle(), t.calTourAttBody(), 12);
        add({}, t.calTourCallTitle(), t.calTourCallBody(), 12);
        add({}, t.calTourWhereTitle(), t.calTourWhereBody(), 12);
    }
    co_return co_await SpotlightTour::show(screen, steps, t.faqCalTitle());
}

// Saves a picture of the period chosen in the calendar tab, also when the agenda is in front,
// since view_ does not change with the tab. The work is split in two: the notice is shown here,
// and the drawing follows in a queued step.
void CalendarScreen::sharePlan()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const CalendarPlan::Period period = view_ == View::month ? CalendarPlan::Period::month
        : view_ == View::week                                ? CalendarPlan::Period::week
                                                             : CalendarPlan::Period::day;
    const CalendarPlan plan = CalendarPlan::of(period, events_, selected_, shownYear_, shownMonth_, t);
    if (plan.events.isEmpty()) {
        AppFeedback::info(this, t.calNoEventsInPeriod());
        return;
    }
    // While the plan is drawn a notice says so; it goes before the save dialog opens.
    const QPointer<NoticeHost> host = NoticeHost::of(this);
    if (host) {
        Notice generating;
        generating.content = [text = t.calGeneratingImage()](QWidget* parent) {
            auto* row = new QWidget(parent);
            row->setObjectName(QStringLiteral("calendar-plan-generating"));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(12);
            auto* spinner = new BusySpinner(18, 2, row);
            spinner->setColor(Qt::white);
            layout->addWidget(spinner);
            auto* label = new QLabel(text, row);
            label->setStyleSheet(QStringLiteral("color: white;"));
            layout->addWidget(label, 1);
            return row;
        };
        // Normally the queued step clears the notice much sooner. The limit ends it when the
        // screen closes first, because the queued step then does not run.
        generating.duration = std::chrono::seconds(30);
        // At once, in place of any notice still shown, and painted now: drawing the
        // plan holds the thread, and the window's own repaint would only come after.
        host->replace(std::move(generating), {});
        if (FloatingNotice* shown = host->current())
            shown->repaint();
    }
    // Made now from the present events, width and language, so that a change before the drawing
    // cannot mix into the picture; the queued step shares it and keeps it alive after this method
    // returns.
    auto picture = std::make_shared<const CalendarPlanPicture>(
        plan, CalendarPlan::widthFor(period, width()), CalendarDays::today(), t);
    const QPointer<CalendarScreen> self(this);
    // One frame later, so that the notice is on screen while the plan is drawn.
    QTimer::singleShot(0, this, [self, host, picture] {
        const QByteArray bytes = ExportRendering::encodePng(ExportRendering::render(*picture, CalendarPlan::kPixelRatio));
        if (host)
            host->clear();
        if (!self)
            return;
        const AppLocalizations& texts = AppLocale::textsOf(self);
        const auto failed = [self, &texts](const QString& error) {
            if (NoticeHost* notices = NoticeHost::of(self)) {
                Notice notice;
                notice.text = texts.calGenerationError(error);
                notices->show(std::move(notice));
            }
        };
        // No bytes means that there is no picture to save, so the save dialog is not opened.
        if (bytes.isEmpty()) {
            failed(texts.statsImgCaptureFailed());
            return;
        }
        FileDialogs* dialogs = FileDialogs::instance();
        if (!dialogs) {
            failed(QStringLiteral("no file dialog"));
            return;
        }
        const FileSaveOutcome outcome
            = dialogs->saveFile(self, texts.calSavePlanImageDialog(), CalendarPlan::kFileName, QString(), bytes);
        // Saved or dismissed needs no word; a file that could not be written does.
        if (outcome.status == FileSaveOutcome::Status::failed)
            failed(outcome.error.isEmpty() ? outcome.path : outcome.error);
    });
}

// Exporting only reads the events and stays available for a read-only team; importing writes and
// is left out.
QStringList CalendarScreen::fileMenuKeys() const
{
    QStringList keys { QStringLiteral("export") };
    if (!readOnly())
        keys << QStringLiteral("import");
    return keys;
}

QMenu* CalendarScreen::buildFileMenu()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calendar-file-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = QColor::fromRgba(AppColors::seed);
    for (const QString& key : fileMenuKeys()) {
        const bool import = key == QLatin1String("import");
        if (import)
            menu->addSeparator();
        // Each entry shows its subtitle under its title, not only as a tooltip.
        auto* action = new QWidgetAction(menu);
        // Set before the row is made, because the row takes its title from the action's text.
        action->setText(import ? t.calImportJson() : t.calExportJson());
        // From here on the action owns the row and deletes it along with itself.
        action->setDefaultWidget(new SubtitledMenuRow(action, menu,
            AppIcon::icon(import ? AppIconKind::upload : AppIconKind::download, ink, 20), action->text(),
            import ? t.calImportJsonSub() : t.calExportJsonSub()));
        menu->addAction(action);
        action->setObjectName(QStringLiteral("calendar-file-") + key);
        action->setData(key);
        connect(action, &QAction::triggered, this, import ? &CalendarScreen::importJson : &CalendarScreen::exportJson);
    }
    return menu;
}

void CalendarScreen::exportJson()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The list held by the screen is what gets exported, without reading the store again; an empty
    // one is reported and makes no file.
    if (events_.isEmpty()) {
        AppFeedback::info(this, t.calNoEventsToExport());
        return;
    }
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs) {
        AppFeedback::problem(this, t.dataOperationFailed());
        return;
    }
    const FileSaveOutcome outcome = dialogs->saveFile(this, t.calSaveBackupDialog(), CalendarBackupFile::kFileName,
        QStringLiteral("JSON (*.json)"), CalendarBackupFile::encode(events_));
    // A file that could not be written is said; saved or dismissed needs no word.
    if (outcome.status == FileSaveOutcome::Status::failed)
        AppFeedback::problem(this, t.dataOperationFailed());
}

// First step of an import: the chosen file is read on a worker, askImportMode lets the user add or
// replace, and applyImport stores the result and shows it. Nothing is written before that choice.
void CalendarScreen::importJson()
{
    if (readOnly())
        return;
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        return;
    const std::optional<QString> path = dialogs->openFile(this, AppLocale::textsOf(this).calImportTitle(),
        QStringLiteral("JSON (*.json)"));
    // No path means that the dialog was dismissed, which needs no message.
    if (!path || path->isEmpty())
        return;
    readOnWorker([file = *path] { return CalendarBackupFile::readFile(file); });
}

void CalendarScreen::importBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || readOnly())
        return;
    // The bytes are captured by value, as the worker may still read them after the caller has let
    // go of its own.
    readOnWorker([bytes] { return CalendarBackupFile::readBytes(bytes); });
}

void CalendarScreen::readOnWorker(std::function<CalendarBackupFile::Read()> work)
{
    // A file of tens of thousands of events takes seconds to read and check: the
    // window answers meanwhile.
    const QPointer<CalendarScreen> self(this);
    (void)QtConcurrent::run(&BackgroundWork::pool(), [work = std::move(work)] {
        CalendarBackupFile::Read read = work();
        return read;
    }).then(qApp, [self](CalendarBackupFile::Read read) {
        // Asked again here because the team may have become read-only while the file was being
        // read.
        if (!self || self->readOnly())
            return;
        const AppLocalizations& t = AppLocale::textsOf(self);
        switch (read.fault) {
        case CalendarBackupFile::Read::Fault::tooLarge:
            // The message speaks in megabytes of 1024 by 1024: a limit of 52428800 bytes would be
            // shown as 50.
            AppFeedback::problem(self, t.calImportTooLarge(int(CalendarBackupFile::kMaxBytes / (1024 * 1024))));
            return;
        case CalendarBackupFile::Read::Fault::unreadable:
            AppFeedback::info(self, t.calImportInvalid());
            return;
        case CalendarBackupFile::Read::Fault::none:
            break;
        }
        self->askImportMode(read.events);
    });
}

void CalendarScreen::askImportMode(QList<ScheduleEvent> read)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.calImportTitle(), t.calImportFound(int(read.size())), this);
    dialog->setObjectName(QStringLiteral("calendar-import-choice"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<CalendarScreen> self(this);
    // Cancel has an empty handler: it closes the dialog and drops the events that were read.
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, {});
    // Both handlers hold the list by value, because they run after this method has returned; Qt's
    // lists share their data, so the second capture copies no events.
    QPushButton* add = dialog->addButton(LocaleCase::upper(t, t.commonAdd()), AlertDialog::ButtonStyle::text, [self, read] {
        if (self)
            self->applyImport(read, false);
    });
    add->setObjectName(QStringLiteral("calendar-import-merge"));
    QPushButton* replace = dialog->addButton(LocaleCase::upper(t, t.dataReplace()), AlertDialog::ButtonStyle::text,
        [self, read] {
            if (self)
                self->applyImport(read, true);
        },
        QColor::fromRgba(kDanger));
    replace->setObjectName(QStringLiteral("calendar-import-replace"));
    for (QPushButton* button : { add, replace }) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
    }
    // Returns at once and leaves the answer to the button handlers; the dialog deletes itself when
    // it closes.
    dialog->open();
}

void CalendarScreen::applyImport(const QList<ScheduleEvent>& read, bool replace)
{
    // The import goes to the team active now, even if another is chosen while the worker runs;
    // without an active team there is nowhere to store it.
    const std::optional<QString> activeId = TeamsService::activeId();
    if (!activeId)
        return;
    // Asked before the worker starts, so that a refusal costs no reading or joining and is
    // reported in the same way as other refused writes.
    if (StoreGuard::refusesRecordWrite()) {
        reportWrite(WriteResult::refused);
        return;
    }
    const auto mode = replace ? CalendarBackupFile::Mode::replace : CalendarBackupFile::Mode::merge;
    // Tens of thousands of events take seconds to join and write: the window answers
    // meanwhile and only shows the outcome. The result is stored even when the screen
    // closed meanwhile.
    const QPointer<CalendarScreen> self(this);
    const QDate today = CalendarDays::today();
    (void)QtConcurrent::run(&BackgroundWork::pool(), [read, id = *activeId, mode, today] {
        // Clears the cause left by an earlier write, so that the one read after store belongs to
        // this write.
        WriteFailure::clear();
        CalendarBackupFile::Stored stored = CalendarBackupFile::store(read, id, mode);
        // Why the write failed, taken here before another write can note its own.
        const WriteFailure::Cause cause = WriteFailure::last();
        // The whole stored list is not shown: it is freed here, not by the window.
        stored.outcome.events = {};
        // Sorted before stored is moved into the result, so that the window gets list and agenda
        // ready to show.
        CalendarDays::DayIndex agenda = CalendarDays::DayIndex::upcoming(stored.teamEvents, today);
        return std::tuple(std::move(stored), std::move(agenda), cause);
    }).then(qApp, [self, id = *activeId, today](std::tuple<CalendarBackupFile::Stored, CalendarDays::DayIndex, WriteFailure::Cause> done) {
            // Whatever the window does not take is freed on a worker.
            const auto letGo = qScopeGuard([&done] { letGoOnWorker(std::move(done)); });
            // A reference into the result: what showRead takes is moved out of it, and the guard
            // above hands the rest to a worker on each way out.
            CalendarBackupFile::Stored& stored = std::get<0>(done);
            // Announced on the window's thread and before the check for the screen, because the
            // store has changed whether or not the screen is still there.
            if (stored.result == WriteResult::saved)
                ScheduleService::announceWrite();
            if (!self)
                return;
            const AppLocalizations& t = AppLocale::textsOf(self);
            // No result at all differs from a failed one: the joined list would exceed the size
            // limit of the preferences file, and the message names that limit.
            if (!stored.result) {
                AppFeedback::problem(self, t.calImportTooLarge(int(JsonFilePreferenceStore::kMaxFileBytes / (1024 * 1024))));
                return;
            }
            // A full disk is the user's to mend: said as such, not as a save that may have failed.
            if (*stored.result == WriteResult::failed && std::get<2>(done) == WriteFailure::Cause::diskFull) {
                AppFeedback::problem(self, t.calImportDiskFull());
                // The import is not in the store, so the screen is drawn from what is there.
                self->reload();
                return;
            }
            const bool saved = self->reportWrite(*stored.result);
            // Reading the list back would hold the window as long as writing it did.
            if (saved && TeamsService::activeId() == id) {
                // Outdates a reading that reload started earlier: its list could be from before
                // the import and would otherwise replace the one shown here.
                ++self->loads_;
                self->showRead(std::move(stored.teamEvents), std::move(std::get<1>(done)), today);
            } else {
                // Either the write did not succeed or another team has become active meanwhile.
                // The list in hand is then not the one to show, and the active team's events are
                // read instead.
                self->reload();
            }
            // reportWrite has already told the user why, so no count of imported events follows.
            if (!saved)
                return;
            const CalendarBackupFile::Outcome& outcome = stored.outcome;
            AppFeedback::info(self, outcome.skipped == 0 ? t.calImported(outcome.imported)
                                                         : t.calImportedSkipped(outcome.imported, outcome.skipped));
        });
}
