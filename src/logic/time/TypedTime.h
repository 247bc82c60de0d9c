#pragma once

#include <QString>
#include <QTime>

#include <optional>

// A time of day read from what was typed into a plain text field, as a whole. The
// toolkit's time fields, typed over after selecting all, keep sections of the old
// time ("20:30" over 18:00 became 18:30), so every time typed by hand goes through
// here instead: stored as typed, or refused and never read as some other time.
namespace TypedTime {

// "20:30", "7:05", "2030", "705" or an hour alone ("20"), 00:00 to 23:59, full-width
// digits too. Nothing for anything else.
std::optional<QTime> parse(const QString& text);

// A time as "07:05", the form the fields open with.
QString text(const QTime& time);

} // namespace TypedTime
