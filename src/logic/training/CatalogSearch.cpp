/*
 * Searches and sorts exercises by plain text comparison. filter folds the query and each searched
 * field the same way, so both sides lose case and accents before they are compared.
 */
#include "logic/training/CatalogSearch.h"

#include "l10n/AppLocalizations.h"
#include "l10n/TrainingLabels.h"

#include <algorithm>

QString CatalogSearch::folded(const QString& text)
{
    // Decomposition splits "é" into "e" and U+0301, so the accent can be dropped as a character of
    // its own.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // The combining diacritical marks block: the accents of European letters.
        if (c.unicode() >= 0x0300 && c.unicode() <= 0x036F)
            continue;
        kept.append(c);
    }
    // Joins the marks that were kept to their letters again.
    return kept.normalized(QString::NormalizationForm_C);
}

QList<ExerciseCatalogItem> CatalogSearch::filter(
    const QList<ExerciseCatalogItem>& items, const QString& query, const AppLocalizations& texts)
{
    const QString wanted = folded(query.trimmed());
    if (wanted.isEmpty())
        return items;
    QList<ExerciseCatalogItem> found;
    for (const ExerciseCatalogItem& item : items) {
        // Fields are tested one by one, so a query spanning two of them finds nothing.
        const bool hit = folded(item.name).contains(wanted) || folded(item.category).contains(wanted)
            || folded(TrainingLabels::trainingPhase(texts, item.category)).contains(wanted)
            || folded(item.material.value_or(QString())).contains(wanted);
        if (hit)
            found.append(item);
    }
    return found;
}

void CatalogSearch::sortForDisplay(QList<ExerciseCatalogItem>& items)
{
    // Stable, so names differing only in case keep their order.
    std::stable_sort(items.begin(), items.end(), [](const ExerciseCatalogItem& a, const ExerciseCatalogItem& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return a.name.toLower() < b.name.toLower();
    });
}
