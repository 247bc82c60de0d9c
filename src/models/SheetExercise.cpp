/*
 * Converts one exercise of a training sheet to and from JSON, and makes the short labels for its
 * load and duration. Reading normalizes the video address and muscle lists through TrainingFields
 * and accepts a duration in minutes, but writing uses seconds only. Absent values are left out of
 * the object, while the name is written even when empty.
 */
#include "models/SheetExercise.h"

#include "models/RecordJson.h"
#include "models/TrainingFields.h"

#include <QLocale>
#include <cmath>
#include <limits>

SheetExercise SheetExercise::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("an exercise is not an object");
    SheetExercise e;
    e.name = json::optString(obj, "name").value_or(QString());
    e.durationSec = recordjson::optIntIn(obj, "durationSec");
    // Minutes are looked at only when no seconds were given, so seconds win if both are present.
    if (!e.durationSec) {
        if (const auto minutes = json::optInt(obj, "durationMin")) {
            // Checked before multiplying, so the product fits an int: 35791394 minutes give
            // 2147483640 seconds, and one minute more would pass the limit of 2147483647.
            if (*minutes > std::numeric_limits<int>::max() / 60 || *minutes < std::numeric_limits<int>::min() / 60)
                throw JsonFormatError("field 'durationMin' is out of range");
            e.durationSec = int(*minutes * 60);
        }
    }
    e.sets = recordjson::optIntIn(obj, "sets");
    e.reps = recordjson::optIntIn(obj, "reps");
    e.load = json::optNumber(obj, "load");
    e.rest = recordjson::optIntIn(obj, "rest");
    e.rpe = recordjson::optIntIn(obj, "rpe");
    e.material = json::optString(obj, "material");
    e.description = json::optString(obj, "description");
    e.note = json::optString(obj, "note");
    e.videoUrl = TrainingFields::normalizeVideoUrl(json::optString(obj, "videoUrl"));
    e.catalogId = json::optString(obj, "catalogId");
    // Only an absent key skips the normalizing; a null value is passed on to it.
    if (const auto it = obj.find("musclesPrimary"); it != obj.end())
        e.musclesPrimary = TrainingFields::normalizeMuscles(*it);
    if (const auto it = obj.find("musclesSecondary"); it != obj.end())
        e.musclesSecondary = TrainingFields::normalizeMuscles(*it);
    return e;
}

Json SheetExercise::toJson() const
{
    Json o = Json::object();
    o["name"] = json::fromQString(name);
    if (durationSec)
        o["durationSec"] = *durationSec;
    if (sets)
        o["sets"] = *sets;
    if (reps)
        o["reps"] = *reps;
    // JSON has no NaN or infinity, so such a load is dropped like an absent one.
    if (load && std::isfinite(*load))
        o["load"] = *load;
    if (rest)
        o["rest"] = *rest;
    if (rpe)
        o["rpe"] = *rpe;
    if (material)
        o["material"] = json::fromQString(*material);
    if (description)
        o["description"] = json::fromQString(*description);
    if (note)
        o["note"] = json::fromQString(*note);
    if (videoUrl)
        o["videoUrl"] = json::fromQString(*videoUrl);
    if (catalogId)
        o["catalogId"] = json::fromQString(*catalogId);
    if (!musclesPrimary.isEmpty())
        o["musclesPrimary"] = recordjson::stringArray(musclesPrimary);
    if (!musclesSecondary.isEmpty())
        o["musclesSecondary"] = recordjson::stringArray(musclesSecondary);
    return o;
}

std::optional<QString> SheetExercise::loadLabel() const
{
    if (!load || !std::isfinite(*load))
        return std::nullopt;
    const double v = *load;
    QString number;
    // Whole loads print as integers, 20.0 as "20 kg", and the bound keeps the cast within qint64.
    // Others take the shortest text that reads back as the same number, such as "22.5 kg".
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        number = QString::number(qint64(v));
    else
        number = QString::number(v, 'g', QLocale::FloatingPointShortest);
    return number + QStringLiteral(" kg");
}

std::optional<QString> SheetExercise::durationLabel() const
{
    if (!durationSec)
        return std::nullopt;
    const int d = *durationSec;
    // 45 gives "45s", 120 gives "2m" and 90 gives "1m 30s". Negative values also end here and stay
    // in seconds.
    if (d < 60)
        return QString::number(d) + u's';
    const int m = d / 60;
    const int s = d % 60;
    if (s == 0)
        return QString::number(m) + u'm';
    return QString::number(m) + QStringLiteral("m ") + QString::number(s) + u's';
}
