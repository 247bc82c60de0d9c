#pragma once

#include "core/AppIcon.h"
#include "models/ScheduleEvent.h"

#include <QColor>
#include <QList>
#include <QString>

class AppLocalizations;

// How an event presents itself wherever it is shown (the calendar's cards, the
// plan picture): its type colour, icon and label, the time in a card's header and
// the detail lines below it.
class EventLook {
public:
    struct Detail {
        AppIconKind icon;
        QString text;
        bool operator==(const Detail&) const = default;
    };

    static QColor typeColor(const ScheduleEvent& event);
    static QColor typeColor(EventType type, bool isHome);
    static AppIconKind typeIcon(EventType type);
    static QString typeLabel(EventType type, bool isHome, const AppLocalizations& texts);
    // The type label, or "Other – title" for an event of type other with a title.
    static QString label(const ScheduleEvent& event, const AppLocalizations& texts);
    // The start time, and for trainings and weights " – " and the end time when there
    // is one; empty without a start time.
    static QString headerTime(const ScheduleEvent& event);
    // The card's detail lines in their order; notes only when not empty.
    static QList<Detail> details(const ScheduleEvent& event, const AppLocalizations& texts);
    // The referees' line: "A" alone, "1st A · 2nd B" for both, "2nd B" alone.
    static QString refereesLine(const ScheduleEvent& event, const AppLocalizations& texts);
};
