#pragma once

#include <QSet>
#include <QString>

// Ids of calendar entries, training sheets and catalog exercises: the current time in
// milliseconds as text, moved on past any id already taken, so two records made in
// the same millisecond (or a record without an id) never share one.
class RecordIds {
public:
    static QString freshMillisId(const QSet<QString>& taken);
    // The same in microseconds (staff members).
    static QString freshMicrosId(const QSet<QString>& taken);
};
