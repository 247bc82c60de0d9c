/*
 * Shows the chosen day between two arrows and turns clicks into requests. The arrows only emit
 * previousDay and nextDay, and the picker only emits dayPicked: none of them changes the bar
 * itself. The owner decides on the new day and hands it back through showDay(), which sets the
 * label and the day the picker starts from.
 */
#include "features/calendar/DayNavBar.h"

#include "core/AppIcon.h"
#include "features/calendar/CalendarLook.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/calendar/CalendarDateTexts.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

DayNavBar::DayNavBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("day-nav"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 8);
    previous_ = CalendarLook::arrowButton(CalendarLook::Arrow::previous, QStringLiteral("day-previous"), this);
    next_ = CalendarLook::arrowButton(CalendarLook::Arrow::next, QStringLiteral("day-next"), this);
    label_ = new QPushButton(this);
    label_->setObjectName(QStringLiteral("day-label"));
    label_->setFlat(true);
    label_->setCursor(Qt::PointingHandCursor);
    label_->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 16px; font-weight: bold; border: none;"
                                         " padding: 6px 10px; background: transparent; }"
                                         "QPushButton:hover { background: rgba(255,255,255,0.08); border-radius: 10px; }"));
    row->addWidget(previous_);
    row->addWidget(label_, 1);
    row->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, &DayNavBar::previousDay);
    connect(next_, &QToolButton::clicked, this, &DayNavBar::nextDay);
    connect(label_, &QPushButton::clicked, this, &DayNavBar::openPicker);
}

void DayNavBar::showDay(const QDate& selected, const QDate& today)
{
    // Kept for openPicker(), which reads it when the label is clicked; it may lie outside the
    // pickable range.
    selected_ = selected;
    label_->setText(CalendarDateTexts::dayLabel(selected, today, false, AppLocale::textsOf(this)));
}

QString DayNavBar::labelText() const
{
    return label_->text();
}

void DayNavBar::openPicker()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("day-picker"));
    // Each opening builds a new dialog, so a closed one has to delete itself or they would pile up
    // as children of the bar.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(AppLocale::textsOf(this).calViewDay());
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("day-picker-calendar"));
    calendar->setLocale(QLocale(AppLocale::textsOf(this).localeName()));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(firstPickable(), lastPickable());
    // A selected day of 10 May 2036 opens the picker on 1 January 2035, the end of the range. The
    // bounds are temporaries that live until this statement ends, so the result of the clamp must
    // not be kept by reference.
    calendar->setSelectedDate(std::clamp(selected_, firstPickable(), lastPickable()));
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    // A click picks the day; a double click also activates it, which must not pick twice.
    auto pick = [this, dialog](const QDate& day) {
        // accept() hides the dialog at once but deletes it later, so a second signal from the same
        // double click still arrives here and finds it invisible.
        if (!dialog->isVisible())
            return;
        dialog->accept();
        Q_EMIT dayPicked(day);
    };
    connect(calendar, &QCalendarWidget::activated, dialog, pick);
    connect(calendar, &QCalendarWidget::clicked, dialog, pick);
    dialog->open();
}
