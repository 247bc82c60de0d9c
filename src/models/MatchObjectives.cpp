/*
 * Converts the four target percentages to and from JSON, passing each number through
 * json::finiteOrThrow in both directions along with the key it belongs to.
 */
#include "models/MatchObjectives.h"

namespace {

double read(const Json& obj, const char* key, double fallback)
{
    return json::finiteOrThrow(json::optNumber(obj, key).value_or(fallback), key);
}

} // namespace

MatchObjectives MatchObjectives::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("objectives are not an object");
    MatchObjectives o;
    // Each fallback is the member's own initializer, still untouched in the fresh `o`, so the
    // defaults live in the struct alone: without its key, serveEffMin stays -10.0.
    o.serveEffMin = read(obj, "serveEffMin", o.serveEffMin);
    o.serveEffMax = read(obj, "serveEffMax", o.serveEffMax);
    o.receptionEffMin = read(obj, "receptionEffMin", o.receptionEffMin);
    o.attackEffMin = read(obj, "attackEffMin", o.attackEffMin);
    return o;
}

Json MatchObjectives::toJson() const
{
    Json out = Json::object();
    out["serveEffMin"] = json::finiteOrThrow(serveEffMin, "serveEffMin");
    out["serveEffMax"] = json::finiteOrThrow(serveEffMax, "serveEffMax");
    out["receptionEffMin"] = json::finiteOrThrow(receptionEffMin, "receptionEffMin");
    out["attackEffMin"] = json::finiteOrThrow(attackEffMin, "attackEffMin");
    return out;
}
