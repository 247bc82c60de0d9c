/*
 * Reads and writes a training block, passing the phase through TrainingFields on reading and
 * leaving each exercise to SheetExercise.
 */
#include "models/SheetBlock.h"

#include "models/TrainingFields.h"

SheetBlock SheetBlock::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("a block is not an object");
    SheetBlock b;
    b.phase = TrainingFields::normalizePhase(json::optString(obj, "phase"));
    if (const Json* list = json::optArray(obj, "exercises")) {
        // One exercise that throws fails the whole block.
        for (const Json& e : *list)
            b.exercises.append(SheetExercise::fromJson(e));
    }
    return b;
}

Json SheetBlock::toJson() const
{
    Json o = Json::object();
    if (phase)
        o["phase"] = json::fromQString(*phase);
    // Written even when empty, unlike the phase, which is left out when absent.
    Json list = Json::array();
    for (const SheetExercise& e : exercises)
        list.push_back(e.toJson());
    o["exercises"] = std::move(list);
    return o;
}
