/*
 * Asks for a day and then a time in two dialogs, and emits one local date and time at the end. The
 * constructor opens the day dialog; accepting it runs dayChosen(), which stores the day and opens
 * the time dialog. OK there goes through confirmTime(), and both ways of closing that dialog lead
 * to finish(), which emits picked and schedules the picker's deletion. Nothing blocks, so the
 * steps are tied together by the dialogs' accepted and rejected signals alone.
 */
#include "features/setup/SetupDatePicker.h"

#include "l10n/AppLocalizations.h"
#include "logic/time/TypedTime.h"
#include "widgets/AppColors.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Takes over content, which callers create without a parent. With closesOnOk false the OK button
// is left unconnected, and the caller must connect it.
QDialog* makeDialog(
    QWidget* parent, const QString& title, QWidget* content, const QLocale& locale, bool closesOnOk = true)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLocale(locale);
    // Deletion waits for the event loop, so handlers of accepted can still read the widgets
    // inside. Afterwards the QPointer members turn null, but raw pointers such as calendar_ and
    // timeEdit_ do not.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    content->setParent(dialog);
    column->addWidget(content);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    if (closesOnOk)
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

} // namespace

SetupDatePicker* SetupDatePicker::open(QWidget* parent, const DateTime& current, const AppLocalizations& texts)
{
    return new SetupDatePicker(parent, current, texts);
}

SetupDatePicker::SetupDatePicker(QWidget* parent, const DateTime& current, const AppLocalizations& texts)
    : QObject(parent)
    , parent_(parent)
    , current_(current.isUtc() ? current.toLocal() : current)
    , title_(texts.archSetupMatchDate())
    , localeName_(texts.localeName())
    , timeInvalid_(texts.calTimeInvalid())
{
    const QLocale locale(localeName_);
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("setupCalendar"));
    calendar_->setLocale(locale);
    calendar_->setFirstDayOfWeek(locale.firstDayOfWeek());
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setDateRange(firstDay(), lastDay());
    // A null current date starts the calendar on today, while the time later starts from 00:00.
    const QDate start = current_.isNull() ? QDate::currentDate() : current_.date();
    calendar_->setSelectedDate(start);

    dayDialog_ = makeDialog(parent, title_, calendar_, locale);
    dayDialog_->setObjectName(QStringLiteral("setupDayDialog"));
    // Activating a day, by double click or Enter, counts as OK and takes the same path to
    // dayChosen().
    connect(calendar_, &QCalendarWidget::activated, dayDialog_, &QDialog::accept);
    connect(dayDialog_, &QDialog::accepted, this, &SetupDatePicker::dayChosen);
    // Dismissal at this stage ends the picker without emitting picked.
    connect(dayDialog_, &QDialog::rejected, this, &QObject::deleteLater);
    dayDialog_->open();
}

void SetupDatePicker::dayChosen()
{
    day_ = calendar_->selectedDate();
    // The guard is null once the parent widget is gone, and also when none was given; the picker
    // then ends without a time dialog or a signal.
    if (!parent_) {
        deleteLater();
        return;
    }
    // A plain field read as a whole when confirmed: the toolkit's time field, typed over
    // after selecting all, keeps sections of the old time ("20:30" became 18:30).
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    timeEdit_ = new QLineEdit(
        TypedTime::text(QTime(current_.isNull() ? 0 : current_.hour(), current_.isNull() ? 0 : current_.minute())),
        content);
    timeEdit_->setObjectName(QStringLiteral("setupTimeEdit"));
    timeEdit_->setPlaceholderText(QStringLiteral("hh:mm"));
    timeEdit_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhTime);
    timeEdit_->setAccessibleName(title_);
    // With the old time selected, the first key typed replaces all of it.
    timeEdit_->selectAll();
    column->addWidget(timeEdit_);
    timeMessage_ = new QLabel(content);
    timeMessage_->setObjectName(QStringLiteral("setupTimeMessage"));
    timeMessage_->setTextFormat(Qt::PlainText);
    timeMessage_->setWordWrap(true);
    timeMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::color(AppColors::danger).name()));
    timeMessage_->hide();
    column->addWidget(timeMessage_);
    // textEdited fires for the user's edits only, so the refusal disappears as soon as the text is
    // being corrected.
    connect(timeEdit_, &QLineEdit::textEdited, timeMessage_, &QLabel::hide);
    // Passing false keeps OK from closing the dialog before confirmTime() has checked the text.
    timeDialog_ = makeDialog(parent_, title_, content, QLocale(localeName_), false);
    timeDialog_->setObjectName(QStringLiteral("setupTimeDialog"));
    if (auto* buttons = timeDialog_->findChild<QDialogButtonBox*>())
        connect(buttons, &QDialogButtonBox::accepted, this, &SetupDatePicker::confirmTime);
    connect(timeDialog_, &QDialog::accepted, this, [this] {
        // OK lets only a time of day through; anything else keeps the previous time.
        const QTime previous(current_.isNull() ? 0 : current_.hour(), current_.isNull() ? 0 : current_.minute());
        const QTime typed = TypedTime::parse(timeEdit_->text()).value_or(previous);
        finish(typed.hour(), typed.minute());
    });
    // Dismissing the time still reports the chosen day: with 10 May 20:30 as the current value and
    // 12 May picked, the result is 12 May 20:30.
    connect(timeDialog_, &QDialog::rejected, this,
        [this] { finish(current_.isNull() ? 0 : current_.hour(), current_.isNull() ? 0 : current_.minute()); });
    timeDialog_->open();
}

void SetupDatePicker::confirmTime()
{
    // This check must come before timeEdit_ is touched, because the field dies with its dialog and
    // its pointer is not reset.
    if (!timeDialog_)
        return;
    if (!TypedTime::parse(timeEdit_->text())) {
        // Refused where it was typed; the dialog stays until a time of day is there.
        timeMessage_->setText(timeInvalid_);
        timeMessage_->show();
        timeEdit_->setFocus(Qt::OtherFocusReason);
        timeEdit_->selectAll();
        return;
    }
    timeDialog_->accept();
}

void SetupDatePicker::finish(int hour, int minute)
{
    // Emitted before the deletion is scheduled, so receivers run while the picker still exists.
    Q_EMIT picked(DateTime::fromParts(day_.year(), day_.month(), day_.day(), hour, minute, 0));
    deleteLater();
}
