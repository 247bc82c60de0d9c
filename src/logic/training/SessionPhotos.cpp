/*
 * Indexes the catalog's photos twice, by id and by trimmed lower-case name, so that a lookup tries
 * the id first and falls back to the name; setCatalog rebuilds both indexes from scratch.
 */
#include "logic/training/SessionPhotos.h"

#include "models/TrainingFields.h"

QString SessionPhotos::nameKey(const QString& name) { return name.trimmed().toLower(); }

void SessionPhotos::setCatalog(const QList<ExerciseCatalogItem>& catalog)
{
    byName_.clear();
    byId_.clear();
    for (const ExerciseCatalogItem& item : catalog) {
        if (item.imagesB64.isEmpty())
            continue;
        byName_.insert(nameKey(item.name), item.imagesB64);
        byId_.insert(item.id, item.imagesB64);
    }
}

QStringList SessionPhotos::photosFor(const SheetExercise& exercise) const
{
    // An id with no entry, whether gone from the catalog or without photos there, still falls
    // through to the name.
    if (exercise.catalogId) {
        auto found = byId_.constFind(*exercise.catalogId);
        if (found != byId_.constEnd())
            return *found;
    }
    return byName_.value(nameKey(exercise.name));
}

QList<QByteArray> SessionPhotos::decodeAll(const QStringList& texts)
{
    QList<QByteArray> out;
    for (const QString& text : texts) {
        if (std::optional<QByteArray> bytes = TrainingFields::safeDecodePhoto(text))
            out.append(*bytes);
    }
    return out;
}
