/*
 * Maps one set to and from a JSON object in which the three numbers must be present and the notes
 * may be absent.
 */
#include "models/MatchSet.h"

MatchSet MatchSet::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("set is not an object");
    MatchSet s;
    s.setNumber = json::requireInt32(obj, "setNumber");
    s.ourScore = json::requireInt32(obj, "ourScore");
    s.opponentScore = json::requireInt32(obj, "opponentScore");
    s.notes = json::optString(obj, "notes");
    return s;
}

Json MatchSet::toJson() const
{
    Json out = Json::object();
    out["setNumber"] = setNumber;
    out["ourScore"] = ourScore;
    out["opponentScore"] = opponentScore;
    // Empty notes and no notes give the same JSON.
    if (notes && !notes->isEmpty())
        out["notes"] = notes->toStdString();
    return out;
}
