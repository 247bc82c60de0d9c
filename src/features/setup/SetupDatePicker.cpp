#include "features/setup/SetupDatePicker.h"

#include "l10n/AppLocalizations.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QDialog* makeDialog(QWidget* parent, const QString& title, QWidget* content, const QLocale& locale)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLocale(locale);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    content->setParent(dialog);
    column->addWidget(content);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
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
{
    const QLocale locale(localeName_);
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("setupCalendar"));
    calendar_->setLocale(locale);
    calendar_->setFirstDayOfWeek(locale.firstDayOfWeek());
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setDateRange(firstDay(), lastDay());
    const QDate start = current_.isNull() ? QDate::currentDate() : current_.date();
    calendar_->setSelectedDate(start);

    dayDialog_ = makeDialog(parent, title_, calendar_, locale);
    dayDialog_->setObjectName(QStringLiteral("setupDayDialog"));
    connect(calendar_, &QCalendarWidget::activated, dayDialog_, &QDialog::accept);
    connect(dayDialog_, &QDialog::accepted, this, &SetupDatePicker::dayChosen);
    connect(dayDialog_, &QDialog::rejected, this, &QObject::deleteLater);
    dayDialog_->open();
}

void SetupDatePicker::dayChosen()
{
    day_ = calendar_->selectedDate();
    if (!parent_) {
        deleteLater();
        return;
    }
    timeEdit_ = new QTimeEdit;
    timeEdit_->setObjectName(QStringLiteral("setupTimeEdit"));
    timeEdit_->setDisplayFormat(QStringLiteral("HH:mm")); // always the 24-hour form
    timeEdit_->setTime(QTime(current_.isNull() ? 0 : current_.hour(), current_.isNull() ? 0 : current_.minute()));
    timeDialog_ = makeDialog(parent_, title_, timeEdit_, QLocale(localeName_));
    timeDialog_->setObjectName(QStringLiteral("setupTimeDialog"));
    connect(timeDialog_, &QDialog::accepted, this,
        [this] { finish(timeEdit_->time().hour(), timeEdit_->time().minute()); });
    connect(timeDialog_, &QDialog::rejected, this,
        [this] { finish(current_.isNull() ? 0 : current_.hour(), current_.isNull() ? 0 : current_.minute()); });
    timeDialog_->open();
}

void SetupDatePicker::finish(int hour, int minute)
{
    Q_EMIT picked(DateTime::fromParts(day_.year(), day_.month(), day_.day(), hour, minute, 0));
    deleteLater();
}
