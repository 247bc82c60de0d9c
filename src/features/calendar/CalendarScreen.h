#pragma once

#include <memory>

#include "features/calendar/CalendarRoutines.h"
#include "logic/calendar/CalendarBackupFile.h"
#include "logic/calendar/CalendarDays.h"
#include "logic/persistence/WriteResult.h"
#include "logic/tours/ScreenTours.h"
#include "models/ScheduleEvent.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class CalendarEmptyState;
class DayNavBar;
class EventCard;
class EventGroupList;
class HintCard;
class MonthGrid;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class WeekStrip;

// The active team's calendar: a page with two tabs, the calendar (a day, a week or
// a month with that period's events) and the agenda (every event from today on).
// The screen keeps no data of its own: it reads the team's events, hands a changed
// event back to the store and reads them again. While the team is a followed copy
// nothing can be added or changed here. It registers the tours "calendar" and
// "calendar:detail" while it exists.
class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { day, week, month };
    static const QString kHintId; // "calendar_views_and_attendance"

    // Stored events of more bytes than this are read on a worker (about 4,000 events).
    static constexpr qsizetype kWorkerReadBytes = 1024 * 1024;

    explicit CalendarScreen(CalendarRoutines routines = {}, QWidget* parent = nullptr);
    ~CalendarScreen() override;

    // Reads the active team's events again and shows them.
    void reload();

    View view() const { return view_; }
    // Choosing the month view from its chip also brings the shown month to the
    // selected day's month.
    void chooseView(View view);
    QDate selectedDay() const { return selected_; }
    int shownYear() const { return shownYear_; }
    int shownMonth() const { return shownMonth_; }
    void selectDay(const QDate& day);
    void previousMonth();
    void nextMonth();
    void previousWeek();
    void nextWeek();
    void previousDay();
    void nextDay();
    void showAgenda(bool agenda);
    bool agendaShown() const;

    const QList<ScheduleEvent>& events() const { return events_; }
    // The cards of the calendar tab's current view, or of the agenda, as built now.
    QList<EventCard*> calendarCards() const;
    QList<EventCard*> agendaCards() const;
    // The day labels heading the groups of the current view (or the agenda).
    QStringList calendarPillTexts() const;
    QStringList agendaPillTexts() const;
    // The empty state a view shows instead of events, if it shows one.
    CalendarEmptyState* calendarEmptyState() const;
    CalendarEmptyState* agendaEmptyState() const;

    // The entries of an event card's menu, by key ("suggest", "edit", "duplicate",
    // "calendar", "archive", "delete"), as the menu offers them now.
    QStringList menuKeys(const ScheduleEvent& event) const;
    QMenu* buildEventMenu(const ScheduleEvent& event);
    void runMenuAction(const QString& key, const ScheduleEvent& event);

    void addEvent();
    void editEvent(const ScheduleEvent& event);
    void duplicateEvent(const ScheduleEvent& event);
    void deleteEvent(const ScheduleEvent& event);
    void addToArchive(const ScheduleEvent& event);
    void addToCalendar(const ScheduleEvent& event);

    // The plan picture of the shown period, through the image preview.
    void sharePlan();
    // The backup file of the team's calendar: the entries of the top bar's menu
    // ("export", "import"), as it offers them now.
    QStringList fileMenuKeys() const;
    QMenu* buildFileMenu();
    void exportJson();
    // Picks a file and reads it: an unreadable file is said and changes nothing.
    void importJson();
    void importBytes(const QByteArray& bytes);

    MonthGrid* monthGrid() const { return monthGrid_; }
    WeekStrip* weekStrip() const { return weekStrip_; }
    DayNavBar* dayNav() const { return dayNav_; }
    QTabBar* tabBar() const { return tabs_; }
    QPushButton* viewChip(View view) const;
    QToolButton* addButton() const { return add_; }
    QToolButton* shareButton() const { return share_; }
    QToolButton* fileButton() const { return file_; }
    QWidget* viewToggle() const { return toggle_; }
    QWidget* monthColumn() const { return monthColumn_; }
    HintCard* hintCard() const { return hint_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setView(View view);
    void refresh();
    void refreshToggle();
    void refreshCalendarView();
    void refreshMonth();
    void refreshWeek();
    void refreshDay();
    void refreshAgenda();
    void refreshAddButton();
    void placeAddButton();
    QWidget* buildCalendarTab();
    QWidget* buildAgendaTab();
    QWidget* buildEventCard(const ScheduleEvent& event, QWidget* parent);
    void popUpMenu(EventCard* card);
    void saveAndReload(const std::optional<ScheduleEvent>& event);
    void readOnWorker(std::function<CalendarBackupFile::Read()> work);
    void askImportMode(QList<ScheduleEvent> read);
    void applyImport(const QList<ScheduleEvent>& read, bool replace);
    bool reportWrite(WriteResult result);
    bool readOnly() const;
    QWidget* firstMenuButton() const;
    QWidget* addButtonWidget() const;
    QWidget* shareButtonWidget() const;
    static QCoro::Task<bool> tour(QPointer<CalendarScreen> screen, bool detailed);

    CalendarRoutines routines_;
    QList<ScheduleEvent> events_;
    quint64 loads_ = 0;  // reads of the events begun, so that only the latest is shown
    // The agenda's days of `events_`, when they were sorted on a worker for `agendaDay_`.
    std::optional<CalendarDays::DayIndex> agenda_;
    QDate agendaDay_;
    // Takes events read on a worker, with their agenda sorted there too.
    void showRead(QList<ScheduleEvent> events, CalendarDays::DayIndex agenda, const QDate& day);
    // A busy month holds thousands of cards: only those in view and a screen below it
    // are built, a few a turn, and more as the month scrolls, so that the month's cost
    // follows the screen. `monthDays_` is what is left to build from `monthDay_`, card
    // `monthCard_` on (a busy day is built over several turns); none once all is built.
    void buildMonthWhileInView();
    void queueMonthTurn();
    void buildMonthMore();
    std::shared_ptr<const CalendarDays::DayIndex> monthDays_;
    qsizetype monthDay_ = 0;
    qsizetype monthCard_ = 0;
    CalendarDays::DayGroup monthDayEvents_;  // the events of the day being built
    bool monthTurnQueued_ = false;
    View view_ = View::month;
    QDate selected_;
    int shownYear_ = 0;
    int shownMonth_ = 0;

    QTabBar* tabs_ = nullptr;
    QStackedWidget* tabPages_ = nullptr;
    QWidget* toggle_ = nullptr;
    QList<QPushButton*> chips_;
    HintCard* hint_ = nullptr;
    QStackedWidget* viewPages_ = nullptr;
    QScrollArea* monthScroll_ = nullptr;
    MonthGrid* monthGrid_ = nullptr;
    QWidget* monthColumn_ = nullptr;
    QVBoxLayout* monthColumnLayout_ = nullptr;
    WeekStrip* weekStrip_ = nullptr;
    QStackedWidget* weekBody_ = nullptr;
    EventGroupList* weekList_ = nullptr;
    DayNavBar* dayNav_ = nullptr;
    QStackedWidget* dayBody_ = nullptr;
    EventGroupList* dayList_ = nullptr;
    QStackedWidget* agendaBody_ = nullptr;
    EventGroupList* agendaList_ = nullptr;
    QPointer<CalendarEmptyState> weekEmpty_;
    QPointer<CalendarEmptyState> dayEmpty_;
    QPointer<CalendarEmptyState> agendaEmpty_;
    QToolButton* add_ = nullptr;
    QToolButton* share_ = nullptr;
    QToolButton* file_ = nullptr;
    ScreenTours::Registration tours_;
};
