/*
 * Checks, reads and writes the four coordinates of a ball path. Finite values are enforced in both
 * directions, but the 0..1 range is not, so a point outside the drawing is accepted.
 */
#include "models/Trajectory.h"

#include <cmath>

bool Trajectory::isFinite() const
{
    return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(ex) && std::isfinite(ey);
}

Trajectory Trajectory::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("trajectory is not an object");
    Trajectory t;
    // Each coordinate is checked as it is read, so the first bad one ends the call and no partly
    // filled path is returned.
    t.sx = json::finiteOrThrow(json::requireNumber(obj, "sx"), "sx");
    t.sy = json::finiteOrThrow(json::requireNumber(obj, "sy"), "sy");
    t.ex = json::finiteOrThrow(json::requireNumber(obj, "ex"), "ex");
    t.ey = json::finiteOrThrow(json::requireNumber(obj, "ey"), "ey");
    return t;
}

Json Trajectory::toJson() const
{
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(4);
    out["sx"] = json::finiteOrThrow(sx, "trajectory sx");
    out["sy"] = json::finiteOrThrow(sy, "trajectory sy");
    out["ex"] = json::finiteOrThrow(ex, "trajectory ex");
    out["ey"] = json::finiteOrThrow(ey, "trajectory ey");
    return out;
}
