#pragma once

#include "models/ScheduleEvent.h"

#include <QDate>
#include <QList>
#include <QString>

class AppLocalizations;

// The period a plan picture shows, as the calendar's view chose it: its events in
// order, its title and its label.
struct CalendarPlan {
    enum class Period { day, week, month };

    Period period = Period::month;
    QList<ScheduleEvent> events;
    QString title;
    QString label;

    static constexpr int kMonthMinWidth = 480;
    static constexpr int kMonthMaxWidth = 560;
    static constexpr int kListMinWidth = 320;
    static constexpr int kListMaxWidth = 420;
    static constexpr qreal kPixelRatio = 2.5;
    static inline const QString kFileName = QStringLiteral("VolleyKELM_Piano.png");

    // The month shown (month), or the week or the day of the selected day. Days are
    // calendar days: an event on Sunday evening belongs to its week.
    static CalendarPlan of(Period period, const QList<ScheduleEvent>& events, const QDate& selected, int shownYear,
        int shownMonth, const AppLocalizations& texts);

    // The picture's width for a screen of the given width.
    static int widthFor(Period period, int screenWidth);
};
