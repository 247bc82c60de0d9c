#pragma once

#include <QLatin1StringView>
#include <QStringView>

// The CLDR plural categories, in the order the catalog's templates use.
enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// Which plural form a count takes in a language.
class PluralChoice {
public:
    // A count of exactly 1 takes "one" in every language (Japanese too, although its rules know no
    // "one"); a negative count takes "other"; any other count takes the category of the language's
    // CLDR rules (ICU). A language ICU cannot answer for gives "other".
    static PluralCategory categoryOf(qint64 count, QStringView languageCode);

    static QLatin1StringView name(PluralCategory category);
};
