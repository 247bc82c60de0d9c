#include "l10n/DateSkeleton.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// Building a pattern generator reads the locale data: the patterns are kept per
// language and skeleton, as the calendar asks for the same few on every build.
// Documents may be written off the interface thread, hence the lock.
std::optional<icu::UnicodeString> patternFor(const QString& languageCode, const char* skeleton)
{
    static QMutex lock;
    static QHash<QString, std::optional<icu::UnicodeString>> cache;
    const QMutexLocker locked(&lock);
    const QString key = languageCode + u'|' + QLatin1StringView(skeleton);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::optional<icu::UnicodeString> pattern;
    if (U_SUCCESS(status) && generator) {
        icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_SUCCESS(status))
            pattern = best;
    }
    cache.insert(key, pattern);
    return pattern;
}

} // namespace

std::optional<QString> DateSkeleton::format(const QDate& day, const QString& languageCode, const char* skeleton)
{
    if (!day.isValid())
        return std::nullopt;
    const std::optional<icu::UnicodeString> pattern = patternFor(languageCode, skeleton);
    if (!pattern)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode.toLatin1().constData());
    icu::SimpleDateFormat format(*pattern, locale, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The calendar day as stored, whatever the zone: format its UTC midnight in UTC.
    format.setTimeZone(*icu::TimeZone::getGMT());
    const UDate midnight = UDate(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    format.format(midnight, out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}
