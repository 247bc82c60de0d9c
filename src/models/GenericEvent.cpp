/*
 * Reads and writes a rally point as a flat JSON object, with the video position left out when
 * unset.
 */
#include "models/GenericEvent.h"

GenericEvent GenericEvent::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("point event is not an object");
    GenericEvent e;
    // A kind that is not a string skips the lookup and keeps the default, so 3 reads like an
    // unknown name.
    if (auto it = obj.find("kind"); it != obj.end() && it->is_string())
        e.kind = genericKindFromName(it->get_ref<const std::string&>()).value_or(GenericKind::ourPoint);
    e.timestamp = json::requireDateTime(obj, "timestamp");
    e.setId = json::requireInt32(obj, "setId");
    e.videoSeconds = json::optInt32(obj, "videoSeconds");
    return e;
}

Json GenericEvent::toJson() const
{
    Json out = Json::object();
    out["kind"] = genericKindName(kind);
    out["timestamp"] = json::within("timestamp", [&] { return json::fromDateTime(timestamp); });
    out["setId"] = setId;
    if (videoSeconds)
        out["videoSeconds"] = *videoSeconds;
    return out;
}
