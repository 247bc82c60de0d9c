#pragma once

#include "logic/calendar/CalendarPlan.h"
#include "logic/exports/ExportPicture.h"

#include <QDate>
#include <functional>
#include <vector>

class AppLocalizations;

// The plan of a day, a week or a month as one picture to share: a dark header with
// the period and the number of events, the events grouped by day (for a month, in
// rows of seven days from Monday, one row per week that has events), and the
// product's signature under them.
class CalendarPlanPicture : public ExportPicture {
public:
    CalendarPlanPicture(const CalendarPlan& plan, int width, const QDate& today, const AppLocalizations& texts);

    QSizeF size() const override { return size_; }
    void paint(QPainter& painter) const override;
    std::vector<TextRun> textRuns() const override { return runs_; }

    // The days the body shows, in order (a month's week rows give all seven days).
    const QList<QDate>& shownDays() const { return shownDays_; }
    // The rows of a month plan, by the Monday that starts each.
    const QList<QDate>& weekRows() const { return weekRows_; }

private:
    using Draw = std::function<void(QPainter&)>;

    qreal layHeader(const CalendarPlan& plan, qreal width, const AppLocalizations& texts);
    qreal layDayHeader(const QDate& day, bool compact, qreal x, qreal y, qreal width, const AppLocalizations& texts);
    qreal layTile(const ScheduleEvent& event, bool compact, qreal x, qreal y, qreal width, const AppLocalizations& texts);
    qreal layText(const QString& text, const QFont& font, const QColor& color, qreal x, qreal y, qreal width,
        int maxLines);

    QDate today_;
    QSizeF size_;
    std::vector<Draw> draws_;
    std::vector<TextRun> runs_;
    QList<QDate> shownDays_;
    QList<QDate> weekRows_;
};
