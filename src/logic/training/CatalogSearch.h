#pragma once

#include "models/ExerciseCatalogItem.h"

#include <QList>
#include <QString>

class AppLocalizations;

// The one search over catalog exercises (the catalog screen and the editor's
// catalog picker) and the catalog's display order.
class CatalogSearch {
public:
    // Every item, in the given order, whose name, stored category word, category
    // label in `texts`' language or material holds the query. Case and accents do not
    // count ("riscald" finds "Riscaldamento", "ubung" finds "Übung"); a query of
    // blanks keeps everything.
    static QList<ExerciseCatalogItem> filter(
        const QList<ExerciseCatalogItem>& items, const QString& query, const AppLocalizations& texts);

    // By stored category word compared by character code, so exercises without a
    // category come first; ties by the lower-cased name. Equal items keep their order.
    static void sortForDisplay(QList<ExerciseCatalogItem>& items);

    // Lower case without the accents of Latin, Greek and Cyrillic letters. Marks that
    // change a word elsewhere (the Japanese voicing marks) are kept.
    static QString folded(const QString& text);
};

inline QList<ExerciseCatalogItem> filterCatalog(
    const QList<ExerciseCatalogItem>& items, const QString& query, const AppLocalizations& texts)
{
    return CatalogSearch::filter(items, query, texts);
}
