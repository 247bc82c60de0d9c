#include "l10n/PluralChoice.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Case {
    const char* language;
    qint64 count;
    PluralCategory expected;
};

} // namespace

TEST(PluralChoiceTest, CategoriesOfCounts)
{
    using C = PluralCategory;
    const std::vector<Case> cases = {
        // Polish one / few / many for 1, 2, 5, 12, 22, 0.
        {"pl", 1, C::One}, {"pl", 2, C::Few}, {"pl", 5, C::Many}, {"pl", 12, C::Many}, {"pl", 22, C::Few},
        {"pl", 0, C::Many}, {"pl", 112, C::Many}, {"pl", 104, C::Few},
        // Japanese rules have only "other"; exactly 1 still takes "one".
        {"ja", 1, C::One}, {"ja", 0, C::Other}, {"ja", 2, C::Other},
        {"it", 1, C::One}, {"it", 0, C::Other}, {"it", 2, C::Other}, {"it", 1000000, C::Many},
        {"tr", 1, C::One}, {"tr", 2, C::Other}, {"tr", 0, C::Other},
        {"de", 0, C::Other}, {"en", 2, C::Other}, {"es", 1000000, C::Many}, {"fr", 0, C::One},
        {"fr", 2000000, C::Many}, {"en", 3000000000LL, C::Other},
        // Negative counts are plural whatever ICU would say of their absolute value.
        {"en", -1, C::Other}, {"pl", -3, C::Other}, {"fr", -1, C::Other}, {"ja", -1, C::Other},
        // A language without rules of its own.
        {"zz", 1, C::One}, {"zz", 5, C::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluralChoice::categoryOf(c.count, QString::fromLatin1(c.language)), c.expected)
            << c.language << " " << c.count << " gave " << PluralChoice::name(PluralChoice::categoryOf(c.count,
                   QString::fromLatin1(c.language))).data();
}
