#pragma once

#include "models/ExerciseCatalogItem.h"
#include "models/SheetExercise.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

// The catalog's photos as the session player finds them for a sheet's exercise: by
// the catalog exercise it was taken from, else by its name.
class SessionPhotos {
public:
    // Only catalog exercises with photos are kept; of two with the same name, the
    // later one wins.
    void setCatalog(const QList<ExerciseCatalogItem>& catalog);

    // The exercise's photos as Base64 texts; none without a match.
    QStringList photosFor(const SheetExercise& exercise) const;

    // The photos that decode, in order; a text that is not Base64 is left out.
    static QList<QByteArray> decodeAll(const QStringList& texts);

private:
    static QString nameKey(const QString& name);

    QHash<QString, QStringList> byName_;
    QHash<QString, QStringList> byId_;
};
