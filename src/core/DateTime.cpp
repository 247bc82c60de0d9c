/*
 * Keeps a moment as a calendar date, the microseconds within that day and a flag telling UTC from
 * local time, and converts it to and from epoch counts, QDateTime and ISO text. UTC arithmetic
 * works on these fields directly, while adding microseconds to a local value goes through the
 * epoch count and the system time zone. Text with an offset is turned into UTC while it is parsed,
 * so the offset itself is not kept.
 */
#include "core/DateTime.h"

#include <QTimeZone>

namespace {

constexpr qint64 kMicrosPerDay = 86400000000LL;
// Microseconds since 1970 in 64 bits end near the year 294,000 (and -290,000):
// beyond this, comparing a local with a UTC value would overflow, so parse refuses
// such years.
constexpr int kMaxYear = 290000;
const QDate kEpoch(1970, 1, 1);

// Plain division rounds toward zero; this rounds down, so with a positive divisor the remainder is
// never negative. floorDiv(-1, 1000) is -1, which leaves 999.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Reads exactly `count` digits at pos; -1 when they are not all digits.
int digits(const QString& s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s.at(pos + i);
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value.
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Expects a value of zero or more, as the zeros would go in front of a minus sign. A value wider
// than the width is kept whole.
QString pad(qint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); }

} // namespace

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int microsecond,
                             bool utc)
{
    DateTime dt;
    dt.date_ = QDate(year, month, day);
    dt.utc_ = utc;
    // The time parts are neither checked nor carried into the date, so the caller must pass a time
    // within the day.
    if (dt.date_.isValid())
        dt.microsOfDay_ = ((qint64(hour) * 60 + minute) * 60 + second) * 1000000LL + microsecond;
    return dt;
}

DateTime DateTime::fromDate(const QDate& date, bool utc)
{
    DateTime dt;
    dt.date_ = date;
    dt.utc_ = utc;
    return dt;
}

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool utc)
{
    // Splits off what QDateTime cannot hold, as it stops at milliseconds. For -1 this gives ms =
    // -1 and subMs = 999, which in UTC is 23:59:59.999999 on 31 December 1969.
    const qint64 ms = floorDiv(micros, 1000);
    const qint64 subMs = micros - ms * 1000;
    const QDateTime q = QDateTime::fromMSecsSinceEpoch(ms, utc ? QTimeZone::utc() : QTimeZone::systemTimeZone());
    DateTime dt;
    dt.date_ = q.date();
    dt.utc_ = utc;
    dt.microsOfDay_ = qint64(q.time().msecsSinceStartOfDay()) * 1000 + subMs;
    return dt;
}

DateTime DateTime::fromQDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const bool utc = value.timeSpec() == Qt::UTC;
    // An offset or a named zone has no place in the fields, so such a value becomes UTC at the
    // same moment.
    if (value.timeSpec() == Qt::OffsetFromUTC || value.timeSpec() == Qt::TimeZone)
        return fromMicrosSinceEpoch(value.toMSecsSinceEpoch() * 1000, true);
    DateTime dt;
    dt.date_ = value.date();
    dt.utc_ = utc;
    dt.microsOfDay_ = qint64(value.time().msecsSinceStartOfDay()) * 1000;
    return dt;
}

std::optional<DateTime> DateTime::parse(const QString& input)
{
    const QString s = input.trimmed();
    qsizetype pos = 0;
    int sign = 1;
    int yearDigits = 4;
    // A signed year must have six digits, an unsigned one four, which is also how toIso writes
    // them.
    if (!s.isEmpty() && (s.at(0) == u'+' || s.at(0) == u'-')) {
        sign = s.at(0) == u'-' ? -1 : 1;
        pos = 1;
        yearDigits = 6;
    }
    const int year = digits(s, pos, yearDigits);
    if (year < 0)
        return std::nullopt;
    pos += yearDigits;
    // A dash after the year decides the form: the second dash is then required, so 2024-01-15 and
    // 20240115 are read but 2024-0115 is refused.
    bool extended = pos < s.size() && s.at(pos) == u'-';
    if (extended)
        ++pos;
    const int month = digits(s, pos, 2);
    if (month < 0)
        return std::nullopt;
    pos += 2;
    if (extended) {
        if (pos >= s.size() || s.at(pos) != u'-')
            return std::nullopt;
        ++pos;
    }
    const int day = digits(s, pos, 2);
    if (day < 0)
        return std::nullopt;
    pos += 2;

    if (year > kMaxYear)
        return std::nullopt;
    const QDate date(sign * year, month, day);
    if (!date.isValid() || date.month() != month || date.day() != day)
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    qint64 fractionMicros = 0;
    bool utc = false;
    int offsetMinutes = 0;
    bool hasOffset = false;

    if (pos < s.size()) {
        const QChar sep = s.at(pos);
        if (sep != u'T' && sep != u't' && sep != u' ')
            return std::nullopt;
        ++pos;
        hour = digits(s, pos, 2);
        if (hour < 0)
            return std::nullopt;
        pos += 2;
        const bool colon = pos < s.size() && s.at(pos) == u':';
        if (colon)
            ++pos;
        minute = digits(s, pos, 2);
        if (minute < 0)
            return std::nullopt;
        pos += 2;
        // Seconds may be left out. Without a colon after the hour they may follow directly, as in
        // 143005.
        if (pos < s.size() && (s.at(pos) == u':' || (!colon && s.at(pos).isDigit()))) {
            if (s.at(pos) == u':')
                ++pos;
            second = digits(s, pos, 2);
            if (second < 0)
                return std::nullopt;
            pos += 2;
            if (pos < s.size() && (s.at(pos) == u'.' || s.at(pos) == u',')) {
                ++pos;
                int count = 0;
                qint64 value = 0;
                while (pos < s.size() && s.at(pos).isDigit() && s.at(pos).unicode() < 128) {
                    // Digits after the sixth are read but dropped, without rounding.
                    if (count < 6) {
                        value = value * 10 + (s.at(pos).unicode() - '0');
                        ++count;
                    }
                    ++pos;
                }
                if (count == 0)
                    return std::nullopt;
                // Fills up to six places, so ".5" becomes 500000 microseconds.
                for (int i = count; i < 6; ++i)
                    value *= 10;
                fractionMicros = value;
            }
        }
        // Hour 24 is accepted only as exactly 24:00, and a leap second (60) is refused.
        if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second || fractionMicros)))
            return std::nullopt;
        if (pos < s.size()) {
            const QChar z = s.at(pos);
            if (z == u'Z' || z == u'z') {
                utc = true;
                ++pos;
            } else if (z == u'+' || z == u'-') {
                const int offSign = z == u'-' ? -1 : 1;
                ++pos;
                const int oh = digits(s, pos, 2);
                if (oh < 0)
                    return std::nullopt;
                pos += 2;
                int om = 0;
                // The offset's minutes may be missing or stand without a colon: +05, +0530 and
                // +05:30 are all read.
                if (pos < s.size()) {
                    if (s.at(pos) == u':')
                        ++pos;
                    om = digits(s, pos, 2);
                    if (om < 0)
                        return std::nullopt;
                    pos += 2;
                }
                if (oh > 23 || om > 59)
                    return std::nullopt;
                offsetMinutes = offSign * (oh * 60 + om);
                hasOffset = true;
                utc = true;
            }
        }
        // Anything left over after the time and zone makes the whole text invalid.
        if (pos != s.size())
            return std::nullopt;
    }

    DateTime dt;
    dt.utc_ = utc;
    if (hour == 24) {
        // The end of a day is the start of the next, in local time as in UTC.
        dt.date_ = date.addDays(1);
        dt.microsOfDay_ = 0;
    } else {
        dt.date_ = date;
        dt.microsOfDay_ = ((qint64(hour) * 60 + minute) * 60 + second) * 1000000LL + fractionMicros;
    }
    // Local time is UTC plus the offset, so the offset is subtracted: 10:00+02:00 becomes 08:00
    // UTC. The UTC flag is already set, which keeps the system time zone out of addMicros.
    if (hasOffset)
        dt = dt.addMicros(-qint64(offsetMinutes) * 60000000LL);
    // An offset or 24:00 can carry the last readable day into a year that would not
    // read back from what toIso writes.
    if (qAbs(dt.date_.year()) > kMaxYear)
        return std::nullopt;
    return dt;
}

QString DateTime::toIso() const
{
    if (isNull())
        return {};
    const int y = date_.year();
    QString text;
    // Years outside four digits get a sign and six digits, so 12345 is written as +012345.
    if (y >= 0 && y <= 9999)
        text = pad(y, 4);
    else
        text = (y < 0 ? u'-' : u'+') + pad(qAbs(y), 6);
    text += u'-' + pad(date_.month(), 2) + u'-' + pad(date_.day(), 2) + u'T' + pad(hour(), 2) + u':'
        + pad(minute(), 2) + u':' + pad(second(), 2) + u'.' + pad(millisecond(), 3);
    // Milliseconds are always written, the three further digits only when they are not zero.
    if (microsecond() != 0)
        text += pad(microsecond(), 3);
    if (utc_)
        text += u'Z';
    return text;
}

qint64 DateTime::toMicrosSinceEpoch() const
{
    // Null gives the same 0 as the epoch itself, so callers that care must test isNull first.
    if (isNull())
        return 0;
    if (utc_)
        return kEpoch.daysTo(date_) * kMicrosPerDay + microsOfDay_;
    // QTime holds whole milliseconds, so the rest is set aside and added back after the zone
    // conversion.
    const qint64 ms = microsOfDay_ / 1000;
    const QDateTime q(date_, QTime::fromMSecsSinceStartOfDay(int(ms)), QTimeZone::systemTimeZone());
    return q.toMSecsSinceEpoch() * 1000 + (microsOfDay_ - ms * 1000);
}

qint64 DateTime::toMillisSinceEpoch() const { return floorDiv(toMicrosSinceEpoch(), 1000); }

QDateTime DateTime::toQDateTime() const
{
    if (isNull())
        return {};
    // The microseconds below a millisecond are lost here.
    return QDateTime(date_, QTime::fromMSecsSinceStartOfDay(int(microsOfDay_ / 1000)),
                     utc_ ? QTimeZone::utc() : QTimeZone::systemTimeZone());
}

DateTime DateTime::toLocal() const
{
    if (isNull() || !utc_)
        return *this;
    return fromMicrosSinceEpoch(toMicrosSinceEpoch(), false);
}

DateTime DateTime::toUtc() const
{
    if (isNull() || utc_)
        return *this;
    return fromMicrosSinceEpoch(toMicrosSinceEpoch(), true);
}

DateTime DateTime::addMicros(qint64 micros) const
{
    if (isNull())
        return *this;
    // A local value moves by elapsed time, so its clock reading can shift by more or less than the
    // amount added when daylight saving changes.
    if (!utc_)
        return fromMicrosSinceEpoch(toMicrosSinceEpoch() + micros, false);
    const qint64 total = microsOfDay_ + micros;
    DateTime dt = *this;
    // Rounding down makes negative steps borrow a day: 01:00 minus two hours is -3,600,000,000,
    // giving days = -1 and 82,800,000,000 left, which is 23:00 the day before.
    const qint64 days = floorDiv(total, kMicrosPerDay);
    dt.date_ = date_.addDays(days);
    dt.microsOfDay_ = total - days * kMicrosPerDay;
    return dt;
}

// Moves the calendar date and keeps the time of day, unlike adding 24 hours with addMicros to a
// local value across a daylight saving change.
DateTime DateTime::addDays(qint64 days) const
{
    DateTime dt = *this;
    dt.date_ = date_.addDays(days);
    return dt;
}

DateTime DateTime::startOfDay() const
{
    DateTime dt = *this;
    dt.microsOfDay_ = 0;
    return dt;
}

std::strong_ordering DateTime::operator<=>(const DateTime& other) const
{
    // Null sorts before every other value, and two nulls are equal.
    if (isNull() || other.isNull())
        return isNull() == other.isNull() ? std::strong_ordering::equal
                                          : (isNull() ? std::strong_ordering::less : std::strong_ordering::greater);
    if (utc_ == other.utc_) {
        if (auto c = date_.toJulianDay() <=> other.date_.toJulianDay(); c != 0)
            return c;
        return microsOfDay_ <=> other.microsOfDay_;
    }
    // A local and a UTC value are ordered by the moment they stand for, which needs the time zone.
    return toMicrosSinceEpoch() <=> other.toMicrosSinceEpoch();
}

// Compares the fields, not the moment: a local and a UTC value are never equal here, even where
// the ordering above calls them equal.
bool DateTime::operator==(const DateTime& other) const
{
    return utc_ == other.utc_ && date_ == other.date_ && microsOfDay_ == other.microsOfDay_;
}
