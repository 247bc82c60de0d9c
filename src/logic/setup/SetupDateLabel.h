#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>

// The text of the set-up's date chip.
struct SetupDateLabel {
    bool isToday = false; // the chip leads with the word for today
    QString text; // the date in the language's pattern, then two spaces and HH:mm unless 00:00

    // `pattern` is a QDate format such as "dd/MM/yyyy"; a UTC value is shown in local time.
    static SetupDateLabel of(const DateTime& stored, const QDate& today, const QString& pattern);
};
