/*
 * Turns a count into a plural category. A count of 1 and negative counts are settled without ICU;
 * the rest go through the language's rules, whose keyword is then mapped to the enum. The rules
 * sit in a cache shared by all callers and guarded by a mutex, while the selection itself runs
 * after the lock is released.
 */
#include "l10n/PluralChoice.h"

#include <QString>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace {

// ICU rules are built once per language and only read afterwards.
const icu::PluralRules* rulesFor(QStringView languageCode)
{
    // The lock covers lookup, building and insertion, so two threads cannot build the same
    // language at once. The returned pointer outlives the lock because the map owns the rules and
    // no entry is erased or replaced.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<icu::PluralRules>> cache;
    const std::lock_guard lock(mutex);
    const QString code = languageCode.toString();
    auto it = cache.find(code);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(code.toLatin1().constData()), status));
        // A failed build is stored as null, so the language is not tried again and categoryOf
        // keeps answering Other for it.
        if (U_FAILURE(status))
            rules.reset();
        it = cache.emplace(code, std::move(rules)).first;
    }
    return it->second.get();
}

PluralCategory fromKeyword(const icu::UnicodeString& keyword)
{
    static const std::pair<const char16_t*, PluralCategory> known[] = {
        {u"zero", PluralCategory::Zero},
        {u"one", PluralCategory::One},
        {u"two", PluralCategory::Two},
        {u"few", PluralCategory::Few},
        {u"many", PluralCategory::Many},
    };
    for (const auto& [word, category] : known) {
        if (keyword == icu::UnicodeString(word))
            return category;
    }
    // The keyword "other" lands here too, as does any word missing from the table.
    return PluralCategory::Other;
}

} // namespace

PluralCategory PluralChoice::categoryOf(qint64 count, QStringView languageCode)
{
    if (count == 1)
        return PluralCategory::One;
    // ICU classifies negatives by their absolute value (-1 would be "one", Polish -3 "few");
    // a negative count is never a real quantity, so it reads as plural.
    if (count < 0)
        return PluralCategory::Other;
    const icu::PluralRules* rules = rulesFor(languageCode);
    if (!rules)
        return PluralCategory::Other;
    // A count above 2147483647 would not fit the int32_t overload, so 2147483648 is passed as a
    // double instead.
    const icu::UnicodeString keyword = count <= std::numeric_limits<int32_t>::max()
        ? rules->select(static_cast<int32_t>(count))
        : rules->select(static_cast<double>(count));
    return fromKeyword(keyword);
}

QLatin1StringView PluralChoice::name(PluralCategory category)
{
    switch (category) {
    case PluralCategory::Zero:
        return QLatin1StringView("zero");
    case PluralCategory::One:
        return QLatin1StringView("one");
    case PluralCategory::Two:
        return QLatin1StringView("two");
    case PluralCategory::Few:
        return QLatin1StringView("few");
    case PluralCategory::Many:
        return QLatin1StringView("many");
    case PluralCategory::Other:
        break;
    }
    return QLatin1StringView("other");
}
