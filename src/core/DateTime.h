#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

// A calendar date-time with microsecond precision, held either as local wall-clock
// time or as UTC. QDateTime stops at milliseconds, which would lose the sixth digit
// of stored timestamps, so records use this type and convert at the edges.
class DateTime {
public:
    DateTime() = default;  // null

    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int microsecond = 0, bool utc = false);
    static DateTime fromDate(const QDate& date, bool utc = false);
    static DateTime fromMicrosSinceEpoch(qint64 micros, bool utc);
    static DateTime fromQDateTime(const QDateTime& value);

    // Lenient ISO-8601 reader: a date alone, "T" or a space between date and time,
    // 0 to 9 fraction digits (beyond six are cut), "Z" or a numeric offset (the
    // value is then kept as UTC). Returns nothing for text it cannot read.
    static std::optional<DateTime> parse(const QString& text);

    // Extended ISO-8601: date "T" time with three fraction digits, three more when
    // the microseconds are not zero, and "Z" for UTC.
    QString toIso() const;

    bool isNull() const { return !date_.isValid(); }
    bool isUtc() const { return utc_; }
    QDate date() const { return date_; }
    int year() const { return date_.year(); }
    int month() const { return date_.month(); }
    int day() const { return date_.day(); }
    int hour() const { return int(microsOfDay_ / 3600000000LL); }
    int minute() const { return int(microsOfDay_ / 60000000LL % 60); }
    int second() const { return int(microsOfDay_ / 1000000LL % 60); }
    int millisecond() const { return int(microsOfDay_ / 1000 % 1000); }
    int microsecond() const { return int(microsOfDay_ % 1000); }  // below the millisecond
    qint64 microsOfDay() const { return microsOfDay_; }

    qint64 toMicrosSinceEpoch() const;
    qint64 toMillisSinceEpoch() const;
    QDateTime toQDateTime() const;

    DateTime toLocal() const;
    DateTime toUtc() const;
    DateTime addMicros(qint64 micros) const;
    DateTime addSecs(qint64 seconds) const { return addMicros(seconds * 1000000LL); }
    DateTime addDays(qint64 days) const;  // keeps the wall-clock time
    DateTime startOfDay() const;

    // Ordering compares the instants, so a local and a UTC value order by real time.
    std::strong_ordering operator<=>(const DateTime& other) const;
    bool operator==(const DateTime& other) const;

private:
    QDate date_;
    qint64 microsOfDay_ = 0;
    bool utc_ = false;
};
