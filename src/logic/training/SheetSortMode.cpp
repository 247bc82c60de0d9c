/*
 * Converts the list's order to and from its stored text and works out the next order from a menu
 * choice, with word() supplying the stem for both reading and writing.
 */
#include "logic/training/SheetSortMode.h"

#include <QRegularExpression>
#include <array>

namespace {

constexpr std::array kSorts { SheetSort::custom, SheetSort::date, SheetSort::name, SheetSort::exercises };

} // namespace

QString SheetSortMode::word(SheetSort sort)
{
    switch (sort) {
    case SheetSort::custom: return QStringLiteral("personalizzato");
    case SheetSort::date: return QStringLiteral("data");
    case SheetSort::name: return QStringLiteral("nome");
    case SheetSort::exercises: return QStringLiteral("esercizi");
    }
    return QStringLiteral("data");
}

SheetSortMode SheetSortMode::fromStored(const std::optional<QString>& text)
{
    SheetSortMode mode;
    if (!text)
        return mode;
    static const QRegularExpression direction(QStringLiteral("_(asc|desc)$"));
    QString base = *text;
    base.remove(direction);
    for (SheetSort sort : kSorts) {
        // An unknown stem matches nothing and leaves the default sort, date.
        if (word(sort) == base)
            mode.sort = sort;
    }
    mode.ascending = text->endsWith(QLatin1String("_asc"));
    return mode;
}

QString SheetSortMode::storedText() const
{
    if (sort == SheetSort::custom)
        return word(sort);
    return word(sort) + (ascending ? QStringLiteral("_asc") : QStringLiteral("_desc"));
}

SheetSortMode SheetSortMode::picked(SheetSort chosen) const
{
    // From date descending, choosing name gives name ascending, and choosing name again gives name
    // descending; the custom order gets false each time, so two custom modes picked here compare
    // equal.
    if (chosen != sort || chosen == SheetSort::custom)
        return { chosen, chosen == SheetSort::name };
    return { sort, !ascending };
}
