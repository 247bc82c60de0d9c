/*
 * Moves a catalog exercise between three forms: the struct, its JSON object and the exercise of a
 * training sheet. Reading passes the category, the video address and the muscle lists through
 * TrainingFields, so an item that is read and written again can differ from the text it came from.
 * Writing leaves out what is unset or empty, apart from id and name. The two sheet conversions
 * copy neither category nor photos, so an exercise that goes to a sheet and back loses both.
 */
#include "models/ExerciseCatalogItem.h"

#include "models/RecordJson.h"
#include "models/TrainingFields.h"

#include <cmath>

ExerciseCatalogItem ExerciseCatalogItem::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("a catalog exercise is not an object");
    ExerciseCatalogItem c;
    // A missing id or name reads as an empty string instead of failing, so a caller that needs
    // either has to check for it.
    c.id = json::optString(obj, "id").value_or(QString());
    c.name = json::optString(obj, "name").value_or(QString());
    c.category = TrainingFields::normalizePhase(json::optString(obj, "category")).value_or(QString());
    c.description = json::optString(obj, "description");
    c.material = json::optString(obj, "material");
    c.note = json::optString(obj, "note");
    c.durationSec = recordjson::optIntIn(obj, "durationSec");
    c.sets = recordjson::optIntIn(obj, "sets");
    c.reps = recordjson::optIntIn(obj, "reps");
    c.load = json::optNumber(obj, "load");
    c.rest = recordjson::optIntIn(obj, "rest");
    c.rpe = recordjson::optIntIn(obj, "rpe");
    c.videoUrl = TrainingFields::normalizeVideoUrl(json::optString(obj, "videoUrl"));
    if (const auto it = obj.find("musclesPrimary"); it != obj.end())
        c.musclesPrimary = TrainingFields::normalizeMuscles(*it);
    if (const auto it = obj.find("musclesSecondary"); it != obj.end())
        c.musclesSecondary = TrainingFields::normalizeMuscles(*it);
    // The presence of the list decides, not its content: an empty "imagesB64" still keeps the old
    // single photo out.
    if (json::optArray(obj, "imagesB64"))
        c.imagesB64 = json::optStringList(obj, "imagesB64");
    else if (const auto legacy = json::optString(obj, "imageB64"))
        c.imagesB64 = QStringList { *legacy };
    return c;
}

Json ExerciseCatalogItem::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["name"] = json::fromQString(name);
    if (!category.isEmpty())
        o["category"] = json::fromQString(category);
    if (description)
        o["description"] = json::fromQString(*description);
    if (material)
        o["material"] = json::fromQString(*material);
    if (note)
        o["note"] = json::fromQString(*note);
    if (durationSec)
        o["durationSec"] = *durationSec;
    if (sets)
        o["sets"] = *sets;
    if (reps)
        o["reps"] = *reps;
    // JSON has no notation for infinity or NaN, so such a load is left out like an unset one. A
    // load of 0 is finite and is written.
    if (load && std::isfinite(*load))
        o["load"] = *load;
    if (rest)
        o["rest"] = *rest;
    if (rpe)
        o["rpe"] = *rpe;
    if (videoUrl)
        o["videoUrl"] = json::fromQString(*videoUrl);
    if (!musclesPrimary.isEmpty())
        o["musclesPrimary"] = recordjson::stringArray(musclesPrimary);
    if (!musclesSecondary.isEmpty())
        o["musclesSecondary"] = recordjson::stringArray(musclesSecondary);
    if (!imagesB64.isEmpty())
        o["imagesB64"] = recordjson::stringArray(imagesB64);
    return o;
}

SheetExercise ExerciseCatalogItem::toSheetExercise() const
{
    SheetExercise e;
    e.name = name;
    e.durationSec = durationSec;
    e.sets = sets;
    e.reps = reps;
    e.load = load;
    e.rest = rest;
    e.rpe = rpe;
    e.material = material;
    e.description = description;
    e.note = note;
    e.videoUrl = videoUrl;
    e.musclesPrimary = musclesPrimary;
    e.musclesSecondary = musclesSecondary;
    e.catalogId = id;
    return e;
}

// The id comes from the caller and e.catalogId is not looked at. Category and photos stay empty,
// so code that replaces an existing item has to carry those two over itself.
ExerciseCatalogItem ExerciseCatalogItem::fromSheetExercise(const QString& id, const SheetExercise& e)
{
    ExerciseCatalogItem c;
    c.id = id;
    c.name = e.name;
    c.description = e.description;
    c.material = e.material;
    c.note = e.note;
    c.durationSec = e.durationSec;
    c.sets = e.sets;
    c.reps = e.reps;
    c.load = e.load;
    c.rest = e.rest;
    c.rpe = e.rpe;
    c.videoUrl = e.videoUrl;
    c.musclesPrimary = e.musclesPrimary;
    c.musclesSecondary = e.musclesSecondary;
    return c;
}
