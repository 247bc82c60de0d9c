#pragma once

#include "core/DateTime.h"

#include <QString>

// One due reminder, computed again at every reschedule and never stored. Title and
// body are already in the language in effect; `when` is local wall-clock time.
struct Reminder {
    QString id;  // identity for diagnostics ("bday:p1:2026"); scheduling numbers by position
    QString title;
    QString body;
    DateTime when;

    // "Reminder(" + id + ", " + when + ")", for the console only.
    QString toString() const;

    bool operator==(const Reminder&) const = default;
};
