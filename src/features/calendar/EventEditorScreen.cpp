/*
 * Builds the page on which a calendar event is created, edited or copied, and hands the result to
 * whoever opened it. What the user enters goes straight into form_, and widgets are drawn from it,
 * so the group of input cards can be thrown away and rebuilt whenever the type or a time changes.
 * Taps on chips and rows change the form first and then refresh or rebuild what shows it. Saving
 * checks the form, builds an event and passes it to finish, as cancelling passes an empty answer;
 * finish answers once and closes the page. Storing the event is left to the receiver.
 */
#include "features/calendar/EventEditorScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/calendar/EventAddressField.h"
#include "features/calendar/EventAttendanceCard.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"
#include "logic/calendar/EventLook.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/PageNavigator.h"
#include "widgets/SimpleLabels.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QCalendarWidget>
#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kReadingWidth = 760;
constexpr QRgb kPage = 0xFFF5F6FA;
constexpr QRgb kEmptyTime = 0xFFB0BEC5;

// The chips fill their grid in this order, and refreshChips walks the same array. A new type needs
// an entry here, a larger bound in the loop that creates the chips, and a case in typeName and in
// rebuildFields.
const EventType kTypeOrder[] = { EventType::training, EventType::match, EventType::weights, EventType::other };

// The switch has no default, so compilers that check enum switches can point out a type without a
// name. The return after it covers a value outside the enum.
QString typeName(EventType type, const AppLocalizations& t)
{
    switch (type) {
    case EventType::training: return t.calTypeTraining();
    case EventType::match: return t.notifMatch();
    case EventType::weights: return t.calTypeWeights();
    case EventType::other: return t.calTypeOther();
    }
    return t.calTypeOther();
}

// Takes the colour as "#rrggbb", since name() drops the alpha. The transparent background lets the
// white card show through the caption.
QString captionStyle()
{
    return QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(QColor::fromRgba(AppColors::blueGrey).name());
}

// The bar under the notes that makes them taller when dragged down, shorter when
// dragged up, and back to three lines on a double tap.
class NotesHandle : public QWidget {
public:
    // Keeps a plain pointer to the screen. That holds because the handle sits inside the screen's
    // own widget tree and is destroyed with it at the latest.
    NotesHandle(EventEditorScreen* screen, QWidget* parent)
        : QWidget(parent)
        , screen_(screen)
    {
        setObjectName(QStringLiteral("event-notes-handle"));
        setFixedHeight(26);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppColors::handle));
        // Centres a 44 by 5 grip: in a handle 344 wide and 26 high it starts at x = 150, y = 10.5.
        // The radius of 2.5 is half its height, which makes the ends round.
        p.drawRoundedRect(QRectF((width() - 44) / 2.0, (height() - 5) / 2.0, 44, 5), 2.5, 2.5);
    }
    // Only stores where the drag starts. The position is global because the handle itself moves as
    // the notes above it grow, which would distort positions measured inside it.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            lastY_ = event->globalPosition().y();
    }
    // Reports the distance since the previous event, not since the press: pressed at 500 and moved
    // to 510 and then 525, it passes 10 and then 15. Without the update of lastY_ at the end, the
    // same distance would be counted again with each move.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const qreal y = event->globalPosition().y();
        screen_->dragNotes(y - lastY_);
        lastY_ = y;
    }
    // Ends the drag in the form. A double tap delivers a release after each of its two presses, so
    // this also runs without any movement before it.
    void mouseReleaseEvent(QMouseEvent*) override { screen_->endNotesDrag(); }
    void mouseDoubleClickEvent(QMouseEvent*) override { screen_->resetNotes(); }

private:
    EventEditorScreen* screen_;
    qreal lastY_ = 0;
};

} // namespace

// A null initialDate becomes an empty optional, so the form can tell "no day given" from a real
// one. Today's date is passed in as well, taken from Clock rather than from the system directly.
EventEditorScreen::EventEditorScreen(const std::optional<ScheduleEvent>& event, const DateTime& initialDate,
    bool duplicate, QWidget* parent)
    : QWidget(parent)
    , form_(event, initialDate.isNull() ? std::nullopt : std::optional(initialDate), duplicate, Clock::now().date())
{
    setObjectName(QStringLiteral("event-editor"));
    // The roster for the attendance: only a named team with players gets the card.
    const std::optional<TeamProfile> active = TeamsService::loadActive();
    // team_ has to be settled before build(), because rebuildFields reads it there to decide on
    // the attendance card. A team whose name is only spaces, or one without players, leaves it
    // empty.
    if (active && !active->teamName.trimmed().isEmpty() && !active->players.isEmpty())
        team_ = active;
    build();
    const QPointer<EventEditorScreen> self(this);
    // The registered function holds a QPointer, not this, so it can still be called after the page
    // is gone; tour then finds a null pointer and stops.
    tours_.add(QStringLiteral("calendar:editor"), [self] { return tour(self); });
}

EventEditorScreen::~EventEditorScreen() = default;

// Shows the editor as a page on the navigator around context, or as a window of its own when there
// is none. Returns at once; the result reaches onAnswer later, through answer_. The returned
// pointer is good only while the page exists.
EventEditorScreen* EventEditorScreen::open(QWidget* context, const std::optional<ScheduleEvent>& event,
    const DateTime& initialDate, bool duplicate, QObject* receiver, Answer onAnswer)
{
    PageNavigator* navigator = PageNavigator::of(context);
    // Built under its final parent, so that it speaks the window's language from the start.
    QWidget* parent = navigator ? static_cast<QWidget*>(navigator) : context->window();
    auto* editor = new EventEditorScreen(event, initialDate, duplicate, parent);
    // Bound before the page is shown, so that an answer cannot come before there is someone to
    // receive it.
    editor->answer_.bind(receiver, std::move(onAnswer));
    if (navigator) {
        navigator->push(editor);
    } else {
        // The editor has a parent, so without the Window flag it would appear embedded in it.
        // Flags and modality are set before show(), since changing flags hides a widget and
        // modality has no effect on a visible window. WA_DeleteOnClose makes closing free the
        // editor, which would otherwise stay alive until its parent goes.
        editor->setWindowFlags(Qt::Window);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->setWindowModality(Qt::WindowModal);
        editor->resize(context->window()->size());
        editor->show();
    }
    return editor;
}

// Duplicating is tested first, so a copy gets its own title whatever editing() says.
QString EventEditorScreen::title() const
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (form_.duplicating())
        return t.calDuplicateEventTitle();
    return form_.editing() ? t.calEditEventTitle() : t.calNewEventTitle();
}

// Creates the parts that last as long as the page: bar, type chips, date row and the empty fields_
// container. The cards inside fields_ are left to rebuildFields. Runs once, from the constructor.
void EventEditorScreen::build()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A plain QWidget does not paint its palette's Window colour unless auto fill is on, so the
    // grey page colour needs both this and the palette below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kPage));
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    bar_ = new TopBar(title(), this);
    QToolButton* close = bar_->addLeading(AppIconKind::close, t.commonClose());
    close->setObjectName(QStringLiteral("event-editor-close"));
    connect(close, &QToolButton::clicked, this, &EventEditorScreen::cancel);
    help_ = bar_->addAction(AppIconKind::helpOutline, t.faqHelpTitle());
    help_->setObjectName(QStringLiteral("event-editor-help"));
    const QPointer<EventEditorScreen> self(this);
    connect(help_, &QToolButton::clicked, this, [self] { tour(self); });
    save_ = bar_->addTextAction(LocaleCase::upper(t, t.commonSave()));
    // The button shows its text in capitals; assistive tools get the ordinary spelling.
    save_->setAccessibleName(t.commonSave());
    save_->setObjectName(QStringLiteral("event-editor-save"));
    connect(save_, &QToolButton::clicked, this, &EventEditorScreen::save);
    root->addWidget(bar_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("event-editor-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    // On a wide window the column stops growing here and the layout centres it: a viewport 1000
    // wide leaves 120 free at either side. A narrower one is filled completely.
    columnWidget->setMaximumWidth(kReadingWidth);
    centring->addWidget(columnWidget, 1);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(16, 14, 16, 24);
    column->setSpacing(12);

    // The type chips, two rows of two.
    chipBox_ = new QWidget(columnWidget);
    chipBox_->setObjectName(QStringLiteral("event-type-chips"));
    auto* grid = new QGridLayout(chipBox_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        const EventType type = kTypeOrder[i];
        // The white icon is provisional. refreshChips, called at the end of build(), sets the icon
        // and style that fit the selected type.
        auto* chip = new QPushButton(AppIcon::icon(EventLook::typeIcon(type), Qt::white, 18), typeName(type, t), chipBox_);
        chip->setObjectName(QStringLiteral("event-type-chip"));
        chip->setProperty("type", eventTypeName(type));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(40);
        connect(chip, &QPushButton::clicked, this, [this, type] { chooseType(type); });
        // Index 2 lands in row 1, column 0, and index 3 beside it in column 1.
        grid->addWidget(chip, i / 2, i % 2);
        // refreshChips uses the stored pointer without a null check, so every type in kTypeOrder
        // must get its chip here.
        chips_.insert(int(type), chip);
    }
    column->addWidget(chipBox_);

    // The day.
    QWidget* dateCard = card(columnWidget);
    dateRow_ = new QPushButton(dateCard);
    dateRow_->setObjectName(QStringLiteral("event-date-row"));
    dateRow_->setCursor(Qt::PointingHandCursor);
    dateRow_->setFlat(true);
    dateRow_->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    auto* dateLine = new QHBoxLayout(dateRow_);
    dateLine->setContentsMargins(0, 6, 0, 6);
    dateLine->setSpacing(10);
    auto* dateIcon = new QLabel(dateRow_);
    dateIcon->setPixmap(AppIcon::pixmap(AppIconKind::calendar, QColor::fromRgba(AppColors::muted), 20));
    dateIcon->setFixedSize(20, 20);
    dateLine->addWidget(dateIcon);
    auto* dateTexts = new QVBoxLayout;
    dateTexts->setSpacing(0);
    dateTexts->addWidget(plainLabel(t.calDateRequired(), captionStyle(), dateRow_));
    dateText_ = plainLabel(QString(), QStringLiteral("color: %1; font-size: 15px; font-weight: 600; background: transparent;")
                                     .arg(QColor::fromRgba(AppColors::bodyText).name()),
        dateRow_);
    dateText_->setObjectName(QStringLiteral("event-date-text"));
    dateTexts->addWidget(dateText_);
    dateLine->addLayout(dateTexts, 1);
    // Clicks on the icon and texts must reach the button beneath them. The search finds only
    // labels that already exist, so this has to come after the last one is added.
    for (QLabel* label : dateRow_->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton works out its size from its own text and icon and ignores a layout placed
    // inside it. Without this minimum the row would be too low for its two lines of text.
    dateRow_->setMinimumHeight(dateLine->sizeHint().height());
    connect(dateRow_, &QPushButton::clicked, this, [this] { openDatePicker(); });
    dateCard->layout()->addWidget(dateRow_);
    column->addWidget(dateCard);

    // A container of its own lets rebuildFields empty the whole column without touching the chips
    // or the date row above.
    fields_ = new QWidget(columnWidget);
    fields_->setObjectName(QStringLiteral("event-editor-fields"));
    fieldsColumn_ = new QVBoxLayout(fields_);
    fieldsColumn_->setContentsMargins(0, 0, 0, 0);
    fieldsColumn_->setSpacing(12);
    column->addWidget(fields_);
    // Takes up the spare height, so the cards stay at the top of a tall window instead of
    // spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // These three come last because they use the chips, the date label and the fields column
    // created above.
    refreshChips();
    refreshDate();
    rebuildFields();
}

// Returns an empty frame with a vertical layout, which callers fill through layout(). The style
// selects by object name because QLabel is also a QFrame: a bare QFrame rule would draw a border
// around every label in the card.
QWidget* EventEditorScreen::card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("event-editor-card"));
    frame->setStyleSheet(QStringLiteral("QFrame#event-editor-card { background: white; border: 1px solid %1;"
                                        " border-radius: 14px; }")
            .arg(QColor::fromRgba(AppColors::outline).name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 6, 14, 6);
    column->setSpacing(2);
    return frame;
}

// The edit starts with the form's text and writes each change back at once. A rebuild can
// therefore discard the widget without losing what was typed.
QWidget* EventEditorScreen::textRow(Field field, const QString& label, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    column->addWidget(plainLabel(label, captionStyle(), row));
    auto* edit = new QLineEdit(form_.text(field), row);
    edit->setObjectName(QStringLiteral("event-text-edit"));
    edit->setFrame(false);
    edit->setPlaceholderText(t.calInputHint());
    edit->setAccessibleName(label);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; font-size: 15px; color: %1; padding: 2px 0; }")
            .arg(QColor::fromRgba(AppColors::bodyText).name()));
    // Connected after the edit has its first text, so filling it does not write back to the form.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) { form_.setText(field, text); });
    column->addWidget(edit);
    edits_.insert(field, edit);
    return row;
}

// Shows the time as it is in the form at this moment. The row does not follow later changes, which
// is why picking or clearing a time ends in rebuildFields. An empty time appears as "--:--" in a
// paler colour.
QWidget* EventEditorScreen::timeRowWidget(Field field, const QString& label, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("event-time-row"));
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    row->setAccessibleName(label);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    auto* icon = new QLabel(row);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::clock, QColor::fromRgba(AppColors::muted), 20));
    icon->setFixedSize(20, 20);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* caption = plainLabel(label, captionStyle(), row);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(caption);
    const QString text = form_.text(field).trimmed();
    QLabel* value = plainLabel(text.isEmpty() ? QStringLiteral("--:--") : text,
        QStringLiteral("color: %1; font-size: 15px; font-weight: 600; background: transparent;")
            .arg(QColor::fromRgba(text.isEmpty() ? kEmptyTime : AppColors::bodyText).name()),
        row);
    value->setObjectName(QStringLiteral("event-time-value"));
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    // Unlike the labels, this button keeps its mouse events. A tap on it clears the time and does
    // not reach the row, which would open the picker.
    auto* clear = new QToolButton(row);
    clear->setObjectName(QStringLiteral("event-time-clear"));
    clear->setIcon(AppIcon::icon(AppIconKind::close, QColor::fromRgba(AppColors::muted), 18));
    clear->setAutoRaise(true);
    clear->setFixedSize(30, 30);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setToolTip(AppLocale::textsOf(this).commonRemove());
    // Offered only when there is a time to remove.
    clear->setVisible(!text.isEmpty());
    connect(clear, &QToolButton::clicked, this, [this, field] { clearTime(field); });
    line->addWidget(clear);
    row->setMinimumHeight(line->sizeHint().height());
    connect(row, &QPushButton::clicked, this, [this, field] { openTimePicker(field); });
    timeRows_.insert(field, row);
    timeClears_.insert(field, clear);
    return row;
}

// Works like textRow, with the form as the lasting copy of the text, but leaves caption and input
// to EventAddressField.
QWidget* EventEditorScreen::addressRow(Field field, const QString& label, QWidget* parent)
{
    auto* address = new EventAddressField(label, form_.text(field), parent);
    connect(address, &EventAddressField::textChanged, this, [this, field](const QString& text) { form_.setText(field, text); });
    addresses_.insert(field, address);
    return address;
}

// Creates the two chips without a look of their own and has setHome style them, so the rules for
// on and off stand in one place.
QWidget* EventEditorScreen::homeAwayRow(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    auto chip = [this, row, line](const QString& text, AppIconKind icon, bool home) {
        auto* button = new QPushButton(text, row);
        button->setObjectName(home ? QStringLiteral("event-home-chip") : QStringLiteral("event-away-chip"));
        // Kept on the button because setHome makes the icon anew in another colour each time and
        // needs to know which one it was.
        button->setProperty("iconKind", int(icon));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(34);
        connect(button, &QPushButton::clicked, this, [this, home] { setHome(home); });
        line->addWidget(button, 1);
        return button;
    };
    homeChip_ = chip(t.commonHome(), AppIconKind::home, true);
    awayChip_ = chip(t.commonAway(), AppIconKind::runner, false);
    // Writes the form's own value back to it, for the sake of the styling. Both chip pointers must
    // be set by now, since setHome skips a null one and that chip would stay unstyled.
    setHome(form_.isHome());
    return row;
}

QWidget* EventEditorScreen::notesCard(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QWidget* frame = card(parent);
    frame->layout()->addWidget(plainLabel(t.pfNotes(), captionStyle(), frame));
    notes_ = new QPlainTextEdit(frame);
    notes_->setObjectName(QStringLiteral("event-notes"));
    notes_->setPlainText(form_.text(Field::notes));
    notes_->setFrameShape(QFrame::NoFrame);
    notes_->setAccessibleName(t.pfNotes());
    notes_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; font-size: 15px; color: %1; }")
            .arg(QColor::fromRgba(AppColors::bodyText).name()));
    // The lambda holds on to this particular editor. The member becomes null during a rebuild and
    // then points to a new editor, while the old one lives on until its deferred deletion.
    QPlainTextEdit* notes = notes_;
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { form_.setText(Field::notes, notes->toPlainText()); });
    frame->layout()->addWidget(notes_);
    handle_ = new NotesHandle(this, frame);
    handle_->setToolTip(t.calNotesHandleTooltip());
    frame->layout()->addWidget(handle_);
    // Needs both notes_ and handle_ in place. The height comes from the form's line count, so a
    // height set by dragging survives a rebuild.
    refreshNotesHeight();
    return frame;
}

// Replaces all cards below the date with those for the current type, filled from form_. Called at
// the start, on a change of type and after a time is set or cleared. Focus and cursor position in
// the old fields are lost.
void EventEditorScreen::rebuildFields()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Forgets the old widgets first. They are only scheduled for deletion below, so stale pointers
    // kept here would later dangle, and fields the new type lacks would still be found in the
    // maps.
    edits_.clear();
    timeRows_.clear();
    timeClears_.clear();
    addresses_.clear();
    homeChip_ = nullptr;
    awayChip_ = nullptr;
    attendance_ = nullptr;
    notes_ = nullptr;
    handle_ = nullptr;
    // Later, since the control that asked for this may be among them.
    while (QLayoutItem* item = fieldsColumn_->takeAt(0)) {
        // hide() takes the old card off the screen right away, although it is deleted only once
        // control is back in the event loop. takeAt hands over the layout item but not its widget,
        // so the item is deleted separately.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Takes functions that make rows, not finished rows, because each row needs the card as its
    // parent and the card is created only here. They run in list order, which is the order on
    // screen.
    auto addCard = [this](std::initializer_list<std::function<QWidget*(QWidget*)>> rows) {
        QWidget* frame = card(fields_);
        for (const auto& row : rows)
            frame->layout()->addWidget(row(frame));
        fieldsColumn_->addWidget(frame);
    };
    // The label is captured by value: the inner lambda runs after this one has returned, when a
    // reference to its parameter would be invalid.
    auto text = [this](Field field, QString label) {
        return [this, field, label](QWidget* parent) { return textRow(field, label, parent); };
    };
    auto time = [this](Field field, QString label) {
        return [this, field, label](QWidget* parent) { return timeRowWidget(field, label, parent); };
    };
    auto address = [this](Field field, QString label) {
        return [this, field, label](QWidget* parent) { return addressRow(field, label, parent); };
    };
    // Training and weights share one set of cards. A match has its own gym name and address
    // fields, separate from theirs, and its meeting time stands with the referees.
    switch (form_.type()) {
    case EventType::training:
    case EventType::weights:
        addCard({ time(Field::startTime, t.calStartTime()), time(Field::endTime, t.calEndTime()) });
        addCard({ text(Field::gymName, t.calGym()), address(Field::gymAddress, t.calGymAddress()) });
        addCard({ time(Field::meetingTime, t.calMeetingTimeLabel()) });
        break;
    case EventType::match:
        addCard({ text(Field::opponent, t.calOpponentRequired()), [this](QWidget* parent) { return homeAwayRow(parent); },
            time(Field::startTime, t.calMatchTime()) });
        addCard({ text(Field::matchGymName, t.calVenue()), address(Field::matchGymAddress, t.calAddress()) });
        addCard({ text(Field::matchCode, t.calMatchNumber()), text(Field::refereeInfo, t.calReferee1()),
            text(Field::refereeInfo2, t.calReferee2()), time(Field::meetingTime, t.calMeetingTimeLabel()) });
        break;
    case EventType::other:
        addCard({ text(Field::title, t.calTitleRequired()), time(Field::startTime, t.calTime()) });
        break;
    }
    // No roster for the type "other", nor without a usable team. A match asks who is called up;
    // training and weights ask who attends.
    if (team_ && form_.type() != EventType::other) {
        const auto mode = form_.type() == EventType::match ? EventAttendanceCard::Mode::callUp
                                                           : EventAttendanceCard::Mode::attendance;
        attendance_ = new EventAttendanceCard(form_.attendance(), mode, team_->players, fields_);
        fieldsColumn_->addWidget(attendance_);
    }
    fieldsColumn_->addWidget(notesCard(fields_));
}

// Styles the chips from form_.type(), so the form must hold the new type before this runs. The
// selected chip is filled with its colour; the others get it as a faint tint, alpha 20 of 255 or
// about 8 percent, with icon and text in the full colour.
void EventEditorScreen::refreshChips()
{
    for (EventType type : kTypeOrder) {
        QPushButton* chip = chips_.value(int(type));
        const QColor color = EventLook::typeColor(type, true);
        const bool on = form_.type() == type;
        chip->setIcon(AppIcon::icon(EventLook::typeIcon(type), on ? Qt::white : color, 18));
        chip->setProperty("on", on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                                " font-weight: bold; font-size: 14px; }")
                                     .arg(color.name())
                               : QStringLiteral("QPushButton { background: rgba(%1,%2,%3,20); color: %4; border: none;"
                                                " border-radius: 12px; font-weight: bold; font-size: 14px; }")
                                     .arg(color.red())
                                     .arg(color.green())
                                     .arg(color.blue())
                                     .arg(color.name()));
    }
}

// Has to be called after each change of the form's date, as the label is not tied to it in any
// other way.
void EventEditorScreen::refreshDate()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    dateText_->setText(CalendarDays::cap(CalendarDateTexts::format(form_.date(), "yMMMMEEEEd", t)));
}

// Fixes the height to whole lines plus margins. With a line spacing of 20, three lines, a document
// margin of 4 and no contents margins, that is 60 + 8 = 68. Does nothing while there is no notes
// field.
void EventEditorScreen::refreshNotesHeight()
{
    if (!notes_)
        return;
    const int line = notes_->fontMetrics().lineSpacing();
    const int margins = int(notes_->document()->documentMargin() * 2) + notes_->contentsMargins().top()
        + notes_->contentsMargins().bottom();
    notes_->setFixedHeight(line * form_.noteLines() + margins);
    if (handle_)
        handle_->setToolTip(AppLocale::textsOf(this).calNotesHandleTooltip());
}

void EventEditorScreen::chooseType(EventType type)
{
    // A tap on the chip already selected must not rebuild the fields, which would take the focus
    // away for nothing.
    if (form_.type() == type)
        return;
    form_.setType(type);
    refreshChips();
    rebuildFields();
}

// Stores the choice and restyles both chips. It serves taps as well as the first styling from
// homeAwayRow.
void EventEditorScreen::setHome(bool home)
{
    form_.setHome(home);
    const QColor match = EventLook::typeColor(EventType::match, true);
    for (QPushButton* chip : { homeChip_, awayChip_ }) {
        if (!chip)
            continue;
        // True for the one chip that matches the choice. With home false, the home chip gives true
        // == false, so off, and the away chip false == false, so on.
        const bool on = (chip == homeChip_) == home;
        const auto icon = AppIconKind(chip->property("iconKind").toInt());
        chip->setIcon(AppIcon::icon(icon, on ? Qt::white : match, 18));
        chip->setProperty("on", on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 17px;"
                                                " font-weight: bold; }")
                                     .arg(match.name())
                               : QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                                " border-radius: 17px; font-weight: bold; }")
                                     .arg(match.name()));
    }
}

// open() does not block: the method returns while the dialog is still showing, and the form
// changes only when pick runs. Cancelling leaves the date as it was.
QDialog* EventEditorScreen::openDatePicker()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("event-date-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(AppLocale::textsOf(this).calDateRequired());
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("event-date-calendar"));
    calendar->setLocale(QLocale(AppLocale::textsOf(this).localeName()));
    calendar->setDateRange(EventForm::firstDay(), EventForm::lastDay());
    calendar->setSelectedDate(form_.date());
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Reached from both the OK button and a date activated in the calendar. accept() hides the
    // dialog, so a second call for the same choice stops at the visibility test. The calendar can
    // still be read after accept(), because WA_DeleteOnClose defers the deletion.
    auto pick = [this, dialog, calendar] {
        if (!dialog->isVisible())
            return;
        dialog->accept();
        form_.setDate(calendar->selectedDate());
        refreshDate();
    };
    connect(buttons, &QDialogButtonBox::accepted, dialog, pick);
    connect(calendar, &QCalendarWidget::activated, dialog, pick);
    dialog->open();
    return dialog;
}

// Asks for the time of one field and, like the date picker, returns before the user has answered.
// The row lends the dialog its title and the input its accessible name, if that field is on the
// page.
QDialog* EventEditorScreen::openTimePicker(Field field)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("event-time-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (QPushButton* row = timeRows_.value(field))
        dialog->setWindowTitle(row->accessibleName());
    auto* column = new QVBoxLayout(dialog);
    // A plain field read as a whole when confirmed: the toolkit's time field, typed over
    // after selecting all, keeps sections of the old time ("20:30" became 18:30).
    auto* edit = new QLineEdit(
        EventForm::timeText(EventForm::pickerStart(form_.text(field), Clock::now().toQDateTime().time())), dialog);
    edit->setObjectName(QStringLiteral("event-time-edit"));
    edit->setPlaceholderText(QStringLiteral("hh:mm"));
    edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhTime);
    if (QPushButton* row = timeRows_.value(field))
        edit->setAccessibleName(row->accessibleName());
    QFont big = edit->font();
    big.setPixelSize(28);
    edit->setFont(big);
    // With everything selected, the first key typed replaces the suggested time as a whole.
    edit->selectAll();
    column->addWidget(edit);
    auto* message = new QLabel(dialog);
    message->setObjectName(QStringLiteral("event-time-message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::color(AppColors::danger).name()));
    message->hide();
    column->addWidget(message);
    // textEdited fires only for changes by the user, so the message goes away as soon as the entry
    // is corrected.
    connect(edit, &QLineEdit::textEdited, message, &QLabel::hide);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The refusal text is copied into the lambda when the dialog opens. The dialog is the
    // connection's context, so the lambda goes with it.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, edit, message, field, refused = t.calTimeInvalid()] {
        const std::optional<QTime> typed = EventForm::typedTime(edit->text());
        if (!typed) {
            // Refused where it was typed; nothing changes until a time of day is there.
            message->setText(refused);
            message->show();
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return;
        }
        dialog->accept();
        // Stores the parsed time written out by timeText, not the characters as typed, so the form
        // gets the same notation however it was entered. The rebuild then makes the row show it.
        form_.setText(field, EventForm::timeText(*typed));
        rebuildFields();
    });
    dialog->open();
    return dialog;
}

// Runs from a click on a button that the rebuild itself removes. This relies on rebuildFields
// deleting its widgets later rather than at once.
void EventEditorScreen::clearTime(Field field)
{
    form_.setText(field, QString());
    rebuildFields();
}

// The form decides what a movement means for the number of lines; the field is resized only when
// drag returns true.
void EventEditorScreen::dragNotes(double dy)
{
    if (form_.drag(dy))
        refreshNotesHeight();
}

void EventEditorScreen::endNotesDrag()
{
    form_.endDrag();
}

void EventEditorScreen::resetNotes()
{
    // Already at the smallest height, so there is nothing to reset or lay out again.
    if (form_.noteLines() == EventForm::kMinNoteLines)
        return;
    form_.resetNoteLines();
    refreshNotesHeight();
}

// With a problem in the form, shows the matching hint and leaves the page open with all entries
// intact. Otherwise the event is built and handed to finish.
void EventEditorScreen::save()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    switch (form_.problem()) {
    case EventForm::Problem::fillRequired: AppFeedback::info(this, t.calFillRequired()); return;
    case EventForm::Problem::endBeforeStart: AppFeedback::info(this, t.calEndBeforeStart()); return;
    case EventForm::Problem::none: break;
    }
    // The ids are read from storage at the moment of saving, not when the page opened, so events
    // added in the meantime count as taken too.
    QSet<QString> taken;
    for (const ScheduleEvent& e : ScheduleService::load())
        taken.insert(e.id);
    finish(form_.build(taken));
}

// Answers with no event, which is how the receiver tells giving up from saving. The form's entries
// are dropped without a question.
void EventEditorScreen::cancel()
{
    finish(std::nullopt);
}

// Going back is the same as cancelling. It reports true in every case, as finish has already dealt
// with closing the page.
bool EventEditorScreen::handleBack()
{
    cancel();
    return true;
}

// The single way out for saving, cancelling and going back. Only the first call has an effect, so
// a second tap on a button while the page is closing neither answers twice nor removes another
// page.
void EventEditorScreen::finish(const std::optional<ScheduleEvent>& event)
{
    if (answer_.answered())
        return;
    answer_.give(event, [this, &event] { Q_EMIT finished(event); });
    // The page closes itself: off the navigator, or its own window closed.
    PageNavigator* navigator = PageNavigator::of(this);
    // pop() takes off whatever page is on top, so it is called only when that is this one. The
    // window branch serves the editor opened without a navigator.
    if (navigator && navigator->top() == this)
        navigator->pop();
    else if (isWindow())
        close();
}

// Takes the QPointer by value because a coroutine keeps copies of its parameters while suspended,
// whereas a reference could outlive what it refers to. Gives false if the page is gone after the
// wait, otherwise the result of SpotlightTour::show.
QCoro::Task<bool> EventEditorScreen::tour(QPointer<EventEditorScreen> screen)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    if (!screen)
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QList<SpotlightStep> steps;
    SpotlightStep types;
    types.target = SpotlightTarget(screen->chipBox_);
    types.title = t.calTourAddTitle();
    types.body = t.calTourAddBody();
    steps.append(types);
    // Without an attendance card, for the type "other" or without a team, the tour consists of the
    // chips alone.
    if (screen->attendance_) {
        const bool callUp = screen->attendance_->mode() == EventAttendanceCard::Mode::callUp;
        SpotlightStep roster;
        // Looked up when asked for, not fixed now, since rebuildFields may replace or remove the
        // card while the tour is running. The chip box needs no such care, as it stays for the
        // life of the page.
        roster.target = SpotlightTarget(std::function<QWidget*()>([screen]() -> QWidget* {
            return screen ? screen->attendance_ : nullptr;
        }));
        roster.title = callUp ? t.calTourCallTitle() : t.calTourAttTitle();
        roster.body = callUp ? t.calTourCallBody() : t.calTourAttBody();
        steps.append(roster);
    }
    co_return co_await SpotlightTour::show(screen, steps, t.faqCalTitle());
}
