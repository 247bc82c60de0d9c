#pragma once

#include "core/DateTime.h"
#include "logic/calendar/EventForm.h"
#include "logic/tours/ScreenTours.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BackHandler.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <optional>

class EventAddressField;
class EventAttendanceCard;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TopBar;

// The full-page form in which a calendar event of the active team is created,
// edited or copied: its type, day, times, places, match details, title, notes and
// the players' attendance or call-ups. It stores nothing: Save answers the complete
// event, and leaving in any other way answers nothing. It registers the tour
// "calendar:editor" while it exists.
class EventEditorScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    using Field = EventForm::Field;
    using Answer = AnswerOnce<ScheduleEvent>::Routine;

    EventEditorScreen(const std::optional<ScheduleEvent>& event, const DateTime& initialDate, bool duplicate,
        QWidget* parent = nullptr);
    ~EventEditorScreen() override;

    // Opens the editor as a page of the window's page navigator (or as a window of its
    // own without one); `onAnswer` hears the event to store, or nothing, unless
    // `receiver` is gone by then. The page closes itself once answered.
    static EventEditorScreen* open(QWidget* context, const std::optional<ScheduleEvent>& event,
        const DateTime& initialDate, bool duplicate, QObject* receiver, Answer onAnswer);

    const EventForm& form() const { return form_; }
    // The active team whose roster the attendance card lists, when it has a name and players.
    const std::optional<TeamProfile>& attendanceTeam() const { return team_; }

    // The operations behind the controls.
    void chooseType(EventType type);
    void setHome(bool home);
    QDialog* openDatePicker();
    QDialog* openTimePicker(Field field);
    void clearTime(Field field);
    void dragNotes(double dy);
    void endNotesDrag();
    void resetNotes();
    void save();
    void cancel();
    bool handleBack() override;

    TopBar* topBar() const { return bar_; }
    QString title() const;
    QToolButton* saveButton() const { return save_; }
    QToolButton* helpButton() const { return help_; }
    QPushButton* typeChip(EventType type) const { return chips_.value(int(type)); }
    QPushButton* homeChip(bool home) const { return home ? homeChip_ : awayChip_; }
    QPushButton* dateRow() const { return dateRow_; }
    // The controls of the fields the current type shows (nullptr for the others).
    QLineEdit* lineEdit(Field field) const { return edits_.value(field); }
    QPushButton* timeRow(Field field) const { return timeRows_.value(field); }
    QToolButton* timeClear(Field field) const { return timeClears_.value(field); }
    EventAddressField* addressField(Field field) const { return addresses_.value(field); }
    EventAttendanceCard* attendanceCard() const { return attendance_; }
    QPlainTextEdit* notesEdit() const { return notes_; }
    QWidget* notesHandle() const { return handle_; }

Q_SIGNALS:
    // Once: the event to store, or nothing when the user left without saving.
    void finished(const std::optional<ScheduleEvent>& event);

private:
    void build();
    void rebuildFields();
    void refreshChips();
    void refreshDate();
    void refreshNotesHeight();
    QWidget* card(QWidget* parent);
    QWidget* textRow(Field field, const QString& label, QWidget* parent);
    QWidget* timeRowWidget(Field field, const QString& label, QWidget* parent);
    QWidget* addressRow(Field field, const QString& label, QWidget* parent);
    QWidget* homeAwayRow(QWidget* parent);
    QWidget* notesCard(QWidget* parent);
    void finish(const std::optional<ScheduleEvent>& event);
    static QCoro::Task<bool> tour(QPointer<EventEditorScreen> screen);

    EventForm form_;
    std::optional<TeamProfile> team_;
    AnswerOnce<ScheduleEvent> answer_;
    ScreenTours::Registration tours_;

    TopBar* bar_ = nullptr;
    QToolButton* save_ = nullptr;
    QToolButton* help_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QHash<int, QPushButton*> chips_;
    QPushButton* dateRow_ = nullptr;
    QLabel* dateText_ = nullptr;
    QWidget* fields_ = nullptr;
    QVBoxLayout* fieldsColumn_ = nullptr;
    QMap<Field, QLineEdit*> edits_;
    QMap<Field, QPushButton*> timeRows_;
    QMap<Field, QToolButton*> timeClears_;
    QMap<Field, EventAddressField*> addresses_;
    QPushButton* homeChip_ = nullptr;
    QPushButton* awayChip_ = nullptr;
    EventAttendanceCard* attendance_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QWidget* handle_ = nullptr;
};
