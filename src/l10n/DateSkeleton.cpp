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

// Making a formatter reads the locale data again: a page of thousands of dates
// would spend most of its time there. Each thread keeps its own, as a formatter is
// not to be shared between threads.
const icu::SimpleDateFormat* formatterFor(const QString& languageCode, const char* skeleton)
{
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> cache;
    const QString key = languageCode + u'|' + QLatin1StringView(skeleton);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it->get();
    std::shared_ptr<icu::SimpleDateFormat> made;
    if (const std::optional<icu::UnicodeString> pattern = patternFor(languageCode, skeleton)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(languageCode.toLatin1().constData());
        made = std::make_shared<icu::SimpleDateFormat>(*pattern, locale, status);
        // The calendar day as stored, whatever the zone: its UTC midnight is formatted in UTC.
        if (U_SUCCESS(status))
            made->setTimeZone(*icu::TimeZone::getGMT());
        else
            made.reset();
    }
    cache.insert(key, made);
    return made.get();
}

} // namespace

std::optional<QString> DateSkeleton::format(const QDate& day, const QString& languageCode, const char* skeleton)
{
    if (!day.isValid())
        return std::nullopt;
    const icu::SimpleDateFormat* format = formatterFor(languageCode, skeleton);
    if (!format)
        return std::nullopt;
    const UDate midnight = UDate(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    format->format(midnight, out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

std::optional<QString> DateSkeleton::editorFormat(const QString& languageCode, const char* skeleton)
{
    const std::optional<icu::UnicodeString> pattern = patternFor(languageCode, skeleton);
    if (!pattern)
        return std::nullopt;
    const QString icu(reinterpret_cast<const QChar*>(pattern->getBuffer()), pattern->length());
    // Both quote literal text in single quotes; the day's fields differ only in the
    // year, which the editors write with four letters for the full year.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < icu.size(); ++i) {
        const QChar c = icu[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
        } else if (quoted || !c.isLetter()) {
            out += c;
        } else if (c == u'y') {
            while (i + 1 < icu.size() && icu[i + 1] == u'y')
                ++i;
            out += QStringLiteral("yyyy");
        } else if (c == u'M' || c == u'd') {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    return out;
}
