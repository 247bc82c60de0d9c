#pragma once

#include "models/ExerciseCatalogItem.h"

#include <QList>
#include <QString>

// The 26 built-in exercises a user can add to the catalog in one step. They are never
// stored as such: once added they are ordinary catalog exercises.

// All 26 in table order, named in the given language (English for an unknown code),
// with ids "starter_" + key.
QList<ExerciseCatalogItem> starterExercises(const QString& languageCode);

// The built-in exercises the catalog does not hold yet: neither the same id nor the
// same name (trimmed, ignoring case) in the given language.
QList<ExerciseCatalogItem> starterToAdd(const QString& languageCode, const QList<ExerciseCatalogItem>& catalog);
