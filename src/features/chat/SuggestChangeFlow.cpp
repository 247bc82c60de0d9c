/*
 * Lets a member propose a new value for one field of a match, an event or a player. Each showFor
 * function waits for the active team's context, checks that the item belongs to that team, and
 * lists its fields with their current values. chooseAndEdit() offers that list and opens a
 * SuggestEditorSheet for the field picked. The sheet builds a control for the field's kind, checks
 * the entry and hands it to TeamProposalService; nothing here changes the item itself. Answers may
 * come after the screen or sheet is gone, so the callbacks hold QPointers and copies.
 */
#include "features/chat/SuggestChangeFlow.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DateSkeleton.h"
#include "l10n/DomainLabels.h"
#include "logic/collab/ProposalApplier.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/ProposalValues.h"
#include "logic/collab/TeamContextService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/time/TypedTime.h"
#include "widgets/TextLengthCounter.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/BottomSheet.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FocusedWheel.h"
#include "widgets/SessionGate.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace {

// What the server keeps of a proposal's label.
constexpr int kMaxLabelLength = 200;

// The role words a proposal carries, whatever the language: the check boxes show a translated
// label and keep the word itself in a property.
const QStringList kRoleWords { QStringLiteral("Banda"), QStringLiteral("Centrale"), QStringLiteral("Libero"),
    QStringLiteral("Opposto"), QStringLiteral("Palleggiatore") };

// Puts together a field and the target that names it. `set` is given only for the score of a set;
// the number range stays at SuggestField's defaults unless the caller changes it.
SuggestField field(ProposalType type, const QString& team, const QString& entity, std::optional<int> set,
    const char* name, QString label, SuggestKind kind, Json current)
{
    return SuggestField { ProposalTarget { type, team, entity, set, QString::fromLatin1(name) }, std::move(label), kind,
        std::move(current) };
}

// An unset value becomes an empty text, so optional fields reach the editor and the comparison as
// strings like the others.
Json text(const std::optional<QString>& value)
{
    return json::fromQString(value.value_or(QString()));
}

// Asks for the active team's context; answers only a context in which the user may
// propose (a follower's or an administrator's view), else tells the user why not. A
// device that lost the account proposes nothing, and hears that cause first.
void withContext(QWidget* context, std::function<void(const ActiveTeamContext&)> then)
{
    if (SessionGate::refuse(context))
        return;
    // The context may be resolved later. `then` runs only while the screen exists, so the
    // functions passed in use their own pointer to it without checking again.
    QPointer<QWidget> screen(context);
    TeamContextService::resolve([screen, then](std::optional<ActiveTeamContext> team) {
        if (!screen)
            return;
        if (!team || team->owner) {
            AppFeedback::info(screen, AppLocale::textsOf(screen).proposalNotAvailable());
            return;
        }
        then(*team);
    });
}

// The longest texts a proposal takes, by kind of field, and its note.
constexpr int kMaxText = 100;
constexpr int kMaxUrl = 300;
constexpr int kMaxMultiline = 500;
constexpr int kMaxNote = 500;

// The editor of one field: the current value, the entry, an optional note, cancel
// and send. Answers through `sent` only when the proposal was stored.
class SuggestEditorSheet : public BottomSheet {
public:
    SuggestEditorSheet(const ActiveTeamContext& team, SuggestField field, std::function<void()> sent, QWidget* parent)
        : BottomSheet(parent)
        , team_(team)
        , field_(std::move(field))
        , sent_(std::move(sent))
    {
        setObjectName(QStringLiteral("suggestEditor"));
        const AppLocalizations& t = AppLocale::textsOf(parent);
        QVBoxLayout* column = this->column();
        column->setContentsMargins(20, 8, 20, 12);
        auto* title = new QLabel(t.proposalSheetTitle(), content());
        title->setObjectName(QStringLiteral("suggestTitle"));
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px; color: #263238;"));
        column->addWidget(title);
        auto* label = new QLabel(field_.label, content());
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
        column->addWidget(label);
        auto* current = new QLabel(t.proposalCurrentLabel() + QStringLiteral(": ")
                + formatProposalValue(t, field_.target, field_.current),
            content());
        current->setObjectName(QStringLiteral("suggestCurrent"));
        current->setTextFormat(Qt::PlainText);
        current->setWordWrap(true);
        current->setStyleSheet(QStringLiteral("background: #F1F3F5; border-radius: 8px; padding: 8px; font-weight: bold;"));
        column->addWidget(current);
        // Comes before the focus is chosen: the search below finds the control it adds by its
        // object name.
        buildEditor(t);
        // What the member types goes into the new value from the start (a value left
        // untouched would only be refused as the same). A picker is the exception: with
        // the focus it takes the wheel, and a wheel turned to scroll the sheet would
        // change the proposed date unseen: the note has the focus, the picker is a
        // Shift+Tab away.
        QWidget* entry = content()->findChild<QWidget*>(QStringLiteral("suggestValue"));
        // A QDateEdit is a QDateTimeEdit too, so this covers both pickers. The roles have no
        // control of that name: entry is null there, and the first check box takes the focus.
        const bool picker = qobject_cast<QDateTimeEdit*>(entry) != nullptr;
        if (entry && !picker)
            entry->setFocus(Qt::OtherFocusReason);
        else if (!roles_.isEmpty())
            roles_.first()->setFocus(Qt::OtherFocusReason);
        // Made after the entry, so it follows it in the tab order.
        note_ = new QPlainTextEdit(content());
        note_->setObjectName(QStringLiteral("suggestNote"));
        note_->setPlaceholderText(t.proposalNoteHint());
        note_->setFixedHeight(64);
        column->addWidget(note_);
        if (picker)
            note_->setFocus(Qt::OtherFocusReason);
        column->addWidget(new TextLengthCounter(note_, kMaxNote, content()));
        error_ = new QLabel(content());
        error_->setObjectName(QStringLiteral("suggestError"));
        error_->setTextFormat(Qt::PlainText);
        error_->setWordWrap(true);
        error_->setStyleSheet(QStringLiteral("color: #C62828; font-weight: bold;"));
        error_->hide();
        column->addWidget(error_);
        cancel_ = new QPushButton(t.commonCancel(), this);
        cancel_->setProperty("look", QStringLiteral("text"));
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        send_ = new QPushButton(t.proposalSend(), this);
        send_->setObjectName(QStringLiteral("suggestSend"));
        send_->setProperty("look", QStringLiteral("filled"));
        connect(send_, &QPushButton::clicked, this, &SuggestEditorSheet::send);
        // The filled look draws a pill 42 high; a shorter button would cut its text.
        for (QPushButton* button : { cancel_, send_ })
            button->setMinimumHeight(42);
        footer()->addWidget(cancel_, 1);
        footer()->addWidget(send_, 1);
    }

    QLineEdit* line() const { return line_; }

    // Reads the entry, refuses it with a message or sends it. A refusal leaves the sheet open with
    // everything typed still in it, and the next attempt hides the old message first.
    void send()
    {
        // Disabling the button stops only clicks; the flag also stops a direct call while a
        // proposal is on its way.
        if (sending_)
            return;
        const AppLocalizations& t = AppLocale::textsOf(parentWidget());
        error_->hide();
        // Holds either the new value or the text that tells the user why the entry was refused.
        const std::variant<Json, QString> value = entered(t);
        if (const QString* refused = std::get_if<QString>(&value)) {
            showError(*refused);
            return;
        }
        const Json& proposed = std::get<Json>(value);
        // The pickers stop at the minute: a stored time with seconds left as it opened is no change.
        const bool picked = field_.kind == SuggestKind::dateTime || field_.kind == SuggestKind::date;
        if (picked ? sameToTheMinute(proposed, field_.current) : ProposalApplier::same(proposed, field_.current)) {
            showError(t.proposalErrUnchanged());
            return;
        }
        // Set only once the entry has passed the checks, so a refused entry can be corrected and
        // sent at once.
        sending_ = true;
        send_->setEnabled(false);
        cancel_->setEnabled(false);
        // A note of blanks alone counts as no note.
        const QString note = note_->toPlainText().trimmed();
        QPointer<SuggestEditorSheet> self(this);
        // The current value goes along with the proposed one. The target names the team by its
        // local id, while the call takes its online id.
        TeamProposalService().propose(field_.current, field_.label,
            note.isEmpty() ? std::nullopt : std::optional<QString>(note), proposed, field_.target, team_.onlineTeamId,
            [self](CollabResult<TeamProposal> result) {
                // The sheet can be gone when the answer comes; the result is then dropped, and
                // sent_ is not called.
                if (!self)
                    return;
                if (!result) {
                    // A failure opens the sheet for another try, with the entry and the note
                    // unchanged.
                    self->sending_ = false;
                    self->send_->setEnabled(true);
                    self->cancel_->setEnabled(true);
                    self->showError(result.message());
                    return;
                }
                // Copied before accept(), so the callback does not depend on the sheet outliving
                // its own closing.
                const std::function<void()> sent = self->sent_;
                self->accept();
                if (sent)
                    sent();
            });
    }

private:
    void showError(const QString& text)
    {
        error_->setText(text);
        error_->show();
        // The sheet grows by the message where the window has room, so its title stays
        // in view; on a lower window the message is scrolled to, below the fold otherwise.
        QTimer::singleShot(0, this, [this] { placePanel(); });
        ensureVisible(error_);
    }

    // Adds the control for the field's kind and fills it with the current value. It sets only the
    // member that belongs to that kind, and entered() reads the same one: a new kind needs a case
    // in both.
    void buildEditor(const AppLocalizations& t)
    {
        QVBoxLayout* column = this->column();
        // Empty when there is no date or it cannot be read; the pickers then open at today, at
        // midnight.
        const std::optional<DateTime> currentDate
            = field_.current.is_string() ? DateTime::parse(json::toQString(field_.current)) : std::nullopt;
        switch (field_.kind) {
        case SuggestKind::integer:
        case SuggestKind::meters:
        case SuggestKind::text:
        case SuggestKind::url:
            line_ = new QLineEdit(content());
            line_->setObjectName(QStringLiteral("suggestValue"));
            line_->setPlaceholderText(field_.kind == SuggestKind::meters ? QStringLiteral("1,85") : t.proposalNewLabel());
            // A number may be stored as a floating one: 7.0 is shown as "7". A height of 0 stands
            // for none and leaves the field empty, so the placeholder shows. Heights are written
            // with a point, and typedValue() takes a point or a comma.
            if (field_.kind == SuggestKind::integer && field_.current.is_number())
                line_->setText(QString::number(qint64(std::llround(field_.current.get<double>()))));
            else if (field_.kind == SuggestKind::meters && field_.current.is_number() && field_.current.get<double>() > 0)
                line_->setText(QString::number(field_.current.get<double>(), 'f', 2));
            else if (field_.current.is_string())
                line_->setText(json::toQString(field_.current));
            column->addWidget(line_);
            // Numbers and heights get no counter: typedValue() limits them by range.
            if (field_.kind == SuggestKind::text || field_.kind == SuggestKind::url)
                column->addWidget(new TextLengthCounter(line_, field_.kind == SuggestKind::url ? kMaxUrl : kMaxText, content()));
            break;
        case SuggestKind::multiline:
            area_ = new QPlainTextEdit(content());
            area_->setObjectName(QStringLiteral("suggestValue"));
            area_->setPlaceholderText(t.proposalNewLabel());
            if (field_.current.is_string())
                area_->setPlainText(json::toQString(field_.current));
            // Typing goes on after the current text, as in a one-line field.
            area_->moveCursor(QTextCursor::End);
            area_->setFixedHeight(110);
            column->addWidget(area_);
            column->addWidget(new TextLengthCounter(area_, kMaxMultiline, content()));
            break;
        case SuggestKind::dateTime:
        case SuggestKind::date: {
            const QDate today = QDate::currentDate();
            QDateTime start(currentDate ? currentDate->toLocal().toQDateTime() : QDateTime(today, QTime(0, 0)));
            // Five years either side of today, and wide enough for the current value: a
            // range that clamped it would open at a date nobody chose, and sending it
            // as it stands would propose that date.
            const QDate earliest = std::min(QDate(today.year() - 5, 1, 1), start.date());
            // For an event eight years back the lower end moves from 1 January five years ago to
            // the event's own day, while this upper end stays at five years ahead.
            const QDate latest = std::max(QDate(today.year() + 5, 1, 1), start.date());
            // The day as the current value above writes it, in the language's own order.
            const std::optional<QString> day = DateSkeleton::editorFormat(t.localeName(), "yMd");
            if (field_.kind == SuggestKind::dateTime) {
                dateTime_ = new QDateTimeEdit(content());
                // Falls back to year, month and day when the language gives no format for the
                // skeleton.
                dateTime_->setDisplayFormat(day.value_or(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" HH:mm"));
                dateTime_->setObjectName(QStringLiteral("suggestValue"));
                dateTime_->setCalendarPopup(true);
                dateTime_->setDateRange(earliest, latest);
                dateTime_->setDateTime(start);
                FocusedWheel::install(dateTime_);
                column->addWidget(dateTime_);
            } else {
                date_ = new QDateEdit(content());
                if (day)
                    date_->setDisplayFormat(*day);
                date_->setObjectName(QStringLiteral("suggestValue"));
                date_->setCalendarPopup(true);
                date_->setDateRange(earliest, latest);
                date_->setDate(start.date());
                FocusedWheel::install(date_);
                column->addWidget(date_);
            }
            break;
        }
        case SuggestKind::time: {
            // A time that is missing or cannot be read opens the field at 18:00.
            const QTime start = field_.current.is_string()
                ? TypedTime::parse(json::toQString(field_.current)).value_or(QTime(18, 0))
                : QTime(18, 0);
            // A plain field read as a whole when sent: the toolkit's time field, typed over
            // after selecting all, keeps sections of the old time ("20:30" became 18:30).
            time_ = new QLineEdit(TypedTime::text(start), content());
            time_->setObjectName(QStringLiteral("suggestValue"));
            time_->setPlaceholderText(QStringLiteral("hh:mm"));
            time_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhTime);
            column->addWidget(time_);
            break;
        }
        case SuggestKind::roles: {
            // Entries that are not strings are passed over, so an odd element in the stored array
            // does not stop the editor.
            QStringList chosen;
            if (field_.current.is_array()) {
                for (const Json& role : field_.current) {
                    if (role.is_string())
                        chosen.append(json::toQString(role));
                }
            }
            for (const QString& word : kRoleWords) {
                auto* box = new QCheckBox(DomainLabels::role(t, word), content());
                // entered() reads this property back; the label is a translation and would be no
                // use as a value.
                box->setProperty("role", word);
                box->setChecked(chosen.contains(word));
                roles_.append(box);
                column->addWidget(box);
            }
            break;
        }
        }
    }

    // Turns the control's content into the value to propose, or into a message for the user. Typed
    // texts go through typedValue(); dates, times and roles are read here from their own controls.
    std::variant<Json, QString> entered(const AppLocalizations& t) const
    {
        switch (field_.kind) {
        case SuggestKind::integer:
        case SuggestKind::meters:
        case SuggestKind::text:
        case SuggestKind::url:
            return SuggestChangeFlow::typedValue(t, field_, line_->text());
        case SuggestKind::multiline:
            return SuggestChangeFlow::typedValue(t, field_, area_->toPlainText());
        // Put together from its parts down to the minute, so seconds are left out.
        case SuggestKind::dateTime: {
            const QDateTime chosen = dateTime_->dateTime();
            return json::fromQString(DateTime::fromParts(chosen.date().year(), chosen.date().month(), chosen.date().day(),
                chosen.time().hour(), chosen.time().minute())
                                         .toIso());
        }
        case SuggestKind::date: {
            // An event keeps its time of day.
            const std::optional<DateTime> current
                = field_.current.is_string() ? DateTime::parse(json::toQString(field_.current)) : std::nullopt;
            // An event at 20:45 moved by two days stays at 20:45; without a readable current value
            // the time is midnight. Seconds are not carried over, which is why send() compares
            // dates to the minute.
            const QDate day = date_->date();
            return json::fromQString(DateTime::fromParts(day.year(), day.month(), day.day(),
                current ? current->hour() : 0, current ? current->minute() : 0)
                                         .toIso());
        }
        case SuggestKind::time: {
            // The time is written back in the form the field opened with, so typing the same time
            // in another accepted way still gives the same text.
            const std::optional<QTime> typed = TypedTime::parse(time_->text());
            if (!typed)
                return t.calTimeInvalid();
            return json::fromQString(TypedTime::text(*typed));
        }
        case SuggestKind::roles: {
            // Collected in the order of the boxes, that of kRoleWords, and not in the order of the
            // stored roles. At least one must be checked.
            Json chosen = Json::array();
            for (QCheckBox* box : roles_) {
                if (box->isChecked())
                    chosen.push_back(json::fromQString(box->property("role").toString()));
            }
            if (chosen.empty())
                return t.proposalInvalidText();
            return chosen;
        }
        }
        return t.proposalInvalidText();
    }

    ActiveTeamContext team_;
    // Its current value is the one the sheet opened with: it is displayed, compared with the entry
    // and sent along.
    SuggestField field_;
    // Runs after the sheet has been accepted, and only when the proposal was stored; it may be
    // empty.
    std::function<void()> sent_;
    // Of the entry controls from here to roles_, only those of the field's kind are set; the
    // others stay null or empty.
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QDateTimeEdit* dateTime_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* time_ = nullptr;
    QList<QCheckBox*> roles_;
    QPlainTextEdit* note_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    // True from sending until a failure is answered. After a success it stays true, as the sheet
    // is closing.
    bool sending_ = false;
};

} // namespace

// Opponent, date and video, then two scores for each set: a match of three sets gives 3 + 6 = 9
// fields. A match without a uid gets an empty id here, so showForMatch() turns it away beforehand.
QList<SuggestField> SuggestChangeFlow::matchFields(const AppLocalizations& t, const Match& match, const QString& team)
{
    const QString id = match.uid.value_or(QString());
    QList<SuggestField> fields {
        field(ProposalType::matchField, team, id, std::nullopt, "opponentName", t.pfMatchOpponent(), SuggestKind::text,
            json::fromQString(match.opponentName)),
        field(ProposalType::matchField, team, id, std::nullopt, "date", t.pfDateTime(), SuggestKind::dateTime,
            json::fromQString(match.date.toIso())),
        field(ProposalType::matchField, team, id, std::nullopt, "videoUrl", t.pfVideo(), SuggestKind::url, text(match.videoUrl)),
    };
    // The set scores are offered only for a match without live scouting.
    if (match.liveScouting)
        return fields;
    for (const MatchSet& set : match.sets) {
        // Sets are addressed by their own number, not by their place in the list.
        fields << field(ProposalType::setScore, team, id, set.setNumber, "ourScore", t.pfSetOur(set.setNumber),
            SuggestKind::integer, set.ourScore);
        fields << field(ProposalType::setScore, team, id, set.setNumber, "opponentScore", t.pfSetOpp(set.setNumber),
            SuggestKind::integer, set.opponentScore);
    }
    return fields;
}

// Day, end and notes are offered for every event, the rest by type: a match has six fields, a
// training five, and a weights session without a start time four.
QList<SuggestField> SuggestChangeFlow::eventFields(const AppLocalizations& t, const ScheduleEvent& event, const QString& team)
{
    const QString& id = event.id;
    QList<SuggestField> fields { field(ProposalType::eventField, team, id, std::nullopt, "date", t.pfEventDate(),
        SuggestKind::date, json::fromQString(event.date.toIso())) };
    // Only a weights session with no start time goes without this field; other types are offered
    // it even when it is unset.
    if (!(event.type == EventType::weights && !event.startTime))
        fields << field(ProposalType::eventField, team, id, std::nullopt, "startTime", t.pfStart(), SuggestKind::time,
            text(event.startTime));
    fields << field(ProposalType::eventField, team, id, std::nullopt, "endTime", t.pfEnd(), SuggestKind::time, text(event.endTime));
    if (event.type == EventType::other)
        fields << field(ProposalType::eventField, team, id, std::nullopt, "title", t.pfTitle(), SuggestKind::text, text(event.title));
    if (event.type == EventType::match) {
        fields << field(ProposalType::eventField, team, id, std::nullopt, "opponent", t.pfEventOpponent(), SuggestKind::text,
            text(event.opponent));
        fields << field(ProposalType::eventField, team, id, std::nullopt, "matchGymName", t.pfMatchGym(), SuggestKind::text,
            text(event.matchGymName));
    }
    if (event.type == EventType::training || event.type == EventType::weights)
        fields << field(ProposalType::eventField, team, id, std::nullopt, "gymName", t.pfGym(), SuggestKind::text, text(event.gymName));
    fields << field(ProposalType::eventField, team, id, std::nullopt, "notes", t.pfNotes(), SuggestKind::multiline, text(event.notes));
    return fields;
}

// The roles become a JSON array, the form the editor reads and sends. An unknown height is passed
// as 0, which the editor shows as an empty field.
QList<SuggestField> SuggestChangeFlow::playerFields(const AppLocalizations& t, const TeamPlayer& player, const QString& team)
{
    const QString& id = player.id;
    Json roles = Json::array();
    for (const QString& role : player.roles)
        roles.push_back(json::fromQString(role));
    // The shirt number has to stay third: its lower limit is set through fields[2] below.
    QList<SuggestField> fields {
        field(ProposalType::playerField, team, id, std::nullopt, "firstName", t.pfFirstName(), SuggestKind::text,
            json::fromQString(player.firstName)),
        field(ProposalType::playerField, team, id, std::nullopt, "lastName", t.pfLastName(), SuggestKind::text,
            json::fromQString(player.lastName)),
        field(ProposalType::playerField, team, id, std::nullopt, "number", t.pfNumber(), SuggestKind::integer, player.number),
        field(ProposalType::playerField, team, id, std::nullopt, "roles", t.pfRoles(), SuggestKind::roles, roles),
        field(ProposalType::playerField, team, id, std::nullopt, "height", t.pfHeight(), SuggestKind::meters,
            player.height.value_or(0.0)),
    };
    // Shirt numbers run from 1: the owner's device refuses 0.
    fields[2].min = 1;
    return fields;
}

// Checks a typed text by the field's kind and answers the value to propose or the message to show.
// Blanks around it are dropped first. It touches no control, so it can be called without an open
// sheet.
std::variant<Json, QString> SuggestChangeFlow::typedValue(const AppLocalizations& t, const SuggestField& field, const QString& text)
{
    const QString trimmed = text.trimmed();
    switch (field.kind) {
    case SuggestKind::integer: {
        bool ok = false;
        const int number = trimmed.toInt(&ok);
        // toInt() also fails on an empty text and on a number too large for an int, so those get
        // the same message with the allowed range. For a shirt number min is 1, and 0 is refused.
        if (!ok || number < field.min || number > field.max)
            return t.proposalInvalidNumber(field.min, field.max);
        return number;
    }
    case SuggestKind::meters: {
        bool ok = false;
        // "1,85" and "1.85" both give 1.85. A height typed in centimetres, such as 185, is above
        // 2.6 and refused.
        const double metres = QString(trimmed).replace(u',', u'.').toDouble(&ok);
        if (!ok || !std::isfinite(metres) || metres < 0.5 || metres > 2.6)
            return t.proposalInvalidHeight();
        // Rounds to whole centimetres: 1.856 becomes 186 / 100 = 1.86.
        return std::round(metres * 100) / 100;
    }
    case SuggestKind::text:
        if (trimmed.isEmpty())
            return t.proposalInvalidText();
        return json::fromQString(trimmed);
    // Unlike a plain text these may be empty, so a proposal can clear a link or the notes.
    case SuggestKind::url:
    case SuggestKind::multiline:
        return json::fromQString(trimmed);
    case SuggestKind::time: {
        // Two digits on both sides: "09:30" passes, "9:30" and "24:00" do not. The sheet does not
        // come this way, as entered() reads its time field through TypedTime.
        static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
        if (!pattern.match(trimmed).hasMatch())
            return t.proposalInvalidText();
        return json::fromQString(trimmed);
    }
    // These have no typed form here: the sheet takes them from its pickers and check boxes, and a
    // call with one of them gets the refusal below.
    case SuggestKind::dateTime:
    case SuggestKind::date:
    case SuggestKind::roles:
        break;
    }
    return t.proposalInvalidText();
}

// Offers the fields with their current values and opens the editor for the one picked. The team,
// the fields and the subtitle are copied into the callback, which runs after this function has
// returned.
void SuggestChangeFlow::chooseAndEdit(
    QWidget* context, const ActiveTeamContext& team, const QList<SuggestField>& fields, const QString& subtitle)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    std::vector<ChoiceSheet::Entry> entries;
    // One entry for each field in the same order, so the index answered by the sheet is also the
    // index in `fields`.
    for (const SuggestField& f : fields) {
        entries.push_back(ChoiceSheet::Entry { f.label, formatProposalValue(t, f.target, f.current),
            AppIcon::icon(AppIconKind::editNote, QColor(AppColors::muted)), QStringLiteral("suggestField") });
    }
    QPointer<QWidget> screen(context);
    auto* sheet = new ChoiceSheet(t.proposalChooseField(), subtitle, entries,
        [screen, team, fields, subtitle](std::optional<int> chosen) {
            // Nothing chosen, or a screen closed meanwhile, ends the flow without a message.
            if (!chosen || !screen || *chosen < 0 || *chosen >= fields.size())
                return;
            // The label travels with the proposal: it says which player, match or event
            // changes wherever the entity cannot be looked up.
            SuggestField chosenField = fields.at(*chosen);
            // With the subtitle "Home match" the label "Video" becomes "Home match · Video". The
            // cut is made at the end, so when the text is too long the subtitle is kept and the
            // field's name is shortened.
            if (!subtitle.isEmpty())
                chosenField.label = (subtitle + QStringLiteral(" · ") + chosenField.label).left(kMaxLabelLength);
            auto* editor = new SuggestEditorSheet(team, std::move(chosenField), [screen] {
                // The markers are refreshed even when the screen has closed, since the proposal is
                // stored by then; only the message needs the screen.
                ProposalMarkers::refresh();
                if (screen)
                    AppFeedback::success(screen, AppLocale::textsOf(screen).proposalSent());
            }, screen);
            editor->openSheet();
        },
        context);
    sheet->setObjectName(QStringLiteral("suggestFields"));
    sheet->openSheet();
}

// The match is copied into the callback, as the caller's reference may not last until the context
// is resolved.
void SuggestChangeFlow::showForMatch(QWidget* context, const Match& match)
{
    QPointer<QWidget> screen(context);
    withContext(context, [screen, match](const ActiveTeamContext& team) {
        const AppLocalizations& t = AppLocale::textsOf(screen);
        // The uid is what the proposal's target names, so a match without one cannot be proposed
        // on. A match of another team gets the same answer.
        if (!match.uid || match.uid->isEmpty() || match.teamId != team.localTeamId) {
            AppFeedback::info(screen, t.proposalNoId());
            return;
        }
        chooseAndEdit(screen, team, matchFields(t, match, team.localTeamId), proposalSubject(match));
    });
}

void SuggestChangeFlow::showForEvent(QWidget* context, const ScheduleEvent& event)
{
    QPointer<QWidget> screen(context);
    withContext(context, [screen, event](const ActiveTeamContext& team) {
        const AppLocalizations& t = AppLocale::textsOf(screen);
        // The context is that of the active team, while the event on screen may belong to another
        // one.
        if (event.teamId != team.localTeamId) {
            AppFeedback::info(screen, t.proposalNotAvailable());
            return;
        }
        chooseAndEdit(screen, team, eventFields(t, event, team.localTeamId), proposalSubject(t, event));
    });
}

// A player does not say which team it belongs to, so the stored teams are searched for the active
// one and its roster for the player's id.
void SuggestChangeFlow::showForPlayer(QWidget* context, const TeamPlayer& player)
{
    QPointer<QWidget> screen(context);
    withContext(context, [screen, player](const ActiveTeamContext& team) {
        const AppLocalizations& t = AppLocale::textsOf(screen);
        // Only a player of the team in question: any other proposal could never apply.
        bool inTeam = false;
        for (const TeamProfile& profile : TeamsService::loadAll()) {
            if (profile.id != team.localTeamId)
                continue;
            // Compared by id alone, so a player whose name or number differs in the stored roster
            // is still found.
            for (const TeamPlayer& p : profile.players)
                inTeam = inTeam || p.id == player.id;
        }
        if (!inTeam) {
            AppFeedback::info(screen, t.proposalNotAvailable());
            return;
        }
        chooseAndEdit(screen, team, playerFields(t, player, team.localTeamId), proposalSubject(player));
    });
}
