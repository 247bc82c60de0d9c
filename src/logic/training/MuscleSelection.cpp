/*
 * Keeps track of which muscles are primary or secondary and turns their ids into localized text.
 * toggled() and cycled() leave the object alone and return a changed copy, which the caller has to
 * store. The display methods all go through label(), but treat unknown and repeated ids
 * differently.
 */
#include "logic/training/MuscleSelection.h"

#include "l10n/AppLocalizations.h"

#include <QSet>

namespace {

using Getter = QString (AppLocalizations::*)() const;

struct Entry {
    const char16_t* id;
    Getter text;
};

// An id without an entry here is left out by chips() and primaryLine() and shown raw by summary().
// The order of the entries does not affect the display, which follows the stored lists.
const Entry kLabels[] = {
    { u"chest", &AppLocalizations::muscleChest },
    { u"shoulders", &AppLocalizations::muscleShoulders },
    { u"back", &AppLocalizations::muscleBack },
    { u"traps", &AppLocalizations::muscleTraps },
    { u"lowerBack", &AppLocalizations::muscleLowerBack },
    { u"abs", &AppLocalizations::muscleAbs },
    { u"biceps", &AppLocalizations::muscleBiceps },
    { u"triceps", &AppLocalizations::muscleTriceps },
    { u"forearms", &AppLocalizations::muscleForearms },
    { u"glutes", &AppLocalizations::muscleGlutes },
    { u"quadriceps", &AppLocalizations::muscleQuadriceps },
    { u"hamstrings", &AppLocalizations::muscleHamstrings },
    { u"adductors", &AppLocalizations::muscleAdductors },
    { u"calves", &AppLocalizations::muscleCalves },
};

} // namespace

std::optional<QString> MuscleSelection::label(const AppLocalizations& texts, const QString& id)
{
    for (const Entry& entry : kLabels)
        if (id == QStringView(entry.id))
            return (texts.*entry.text)();
    return std::nullopt;
}

MuscleSelection::Role MuscleSelection::roleOf(const QString& id) const
{
    if (primary.contains(id))
        return Role::primary;
    if (secondary.contains(id))
        return Role::secondary;
    return Role::none;
}

MuscleSelection MuscleSelection::toggled(const QString& id, bool primaryRow) const
{
    MuscleSelection next = *this;
    QStringList& target = primaryRow ? next.primary : next.secondary;
    QStringList& other = primaryRow ? next.secondary : next.primary;
    if (target.contains(id)) {
        // removeAll() also clears repeats from a stored list, so one press is enough. The other
        // list is not touched in this case.
        target.removeAll(id);
    } else {
        target.append(id);
        other.removeAll(id);
    }
    return next;
}

MuscleSelection MuscleSelection::cycled(const QString& id) const
{
    MuscleSelection next = *this;
    if (next.primary.contains(id)) {
        // Every copy has to go: one left in primary would keep the muscle primary, and the next
        // tap would land in this branch again.
        next.primary.removeAll(id);
        // A stored list may already name it as secondary too: it stays there once.
        if (!next.secondary.contains(id))
            next.secondary.append(id);
    } else if (next.secondary.contains(id)) {
        next.secondary.removeAll(id);
    } else {
        next.primary.append(id);
    }
    return next;
}

QList<MuscleSelection::Chip> MuscleSelection::chips(const AppLocalizations& texts) const
{
    QList<Chip> chips;
    // Shared by both passes, and primary runs first, so primary wins. Primary [chest, chest] with
    // secondary [chest, abs] gives a primary chest chip and a secondary abs chip.
    QSet<QString> seen;
    auto add = [&](const QStringList& ids, Role role) {
        for (const QString& id : ids) {
            if (seen.contains(id))
                continue;
            if (const auto text = label(texts, id)) {
                seen.insert(id);
                chips.append({ id, *text, role });
            }
        }
    };
    add(primary, Role::primary);
    add(secondary, Role::secondary);
    return chips;
}

QString MuscleSelection::summary(const AppLocalizations& texts) const
{
    QStringList parts;
    // Repeats are not filtered here: an id stored in both lists appears twice.
    for (const QStringList* list : { &primary, &secondary })
        for (const QString& id : *list)
            parts << label(texts, id).value_or(id);
    return parts.join(QStringLiteral(", "));
}

QString MuscleSelection::primaryLine(const AppLocalizations& texts) const
{
    QStringList parts;
    for (const QString& id : primary)
        if (const auto text = label(texts, id))
            parts << *text;
    return parts.join(QStringLiteral(", "));
}
