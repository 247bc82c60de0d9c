/*
 * Converts a training sheet and its blocks to and from JSON. The sheet reads its own fields and
 * leaves each block to SheetBlock, keeping their order. Optional fields that are unset are left
 * out when writing and come back unset when read.
 */
#include "models/TrainingSheet.h"

#include "models/RecordJson.h"

TrainingSheet TrainingSheet::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("a training sheet is not an object");
    TrainingSheet s;
    // No id is made here, unlike for teams and players: a missing one stays empty for the store to
    // fill.
    s.id = json::optString(obj, "id").value_or(QString());
    s.type = sheetTypeFromName(json::optString(obj, "type").value_or(QString()));
    s.title = json::optString(obj, "title").value_or(QString());
    s.date = recordjson::lenientDate(obj, "date");
    s.totalDurationMin = recordjson::optIntIn(obj, "totalDurationMin");
    s.objective = json::optString(obj, "objective");
    s.playerId = json::optString(obj, "playerId");
    s.teamId = json::optString(obj, "teamId");
    if (const Json* list = json::optArray(obj, "blocks")) {
        for (const Json& b : *list)
            s.blocks.append(SheetBlock::fromJson(b));
    }
    return s;
}

Json TrainingSheet::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["type"] = json::fromQString(sheetTypeName(type));
    o["title"] = json::fromQString(title);
    if (date)
        o["date"] = json::fromQString(date->toIso());
    if (totalDurationMin)
        o["totalDurationMin"] = *totalDurationMin;
    if (objective)
        o["objective"] = json::fromQString(*objective);
    if (playerId)
        o["playerId"] = json::fromQString(*playerId);
    if (teamId)
        o["teamId"] = json::fromQString(*teamId);
    Json list = Json::array();
    for (const SheetBlock& b : blocks)
        list.push_back(b.toJson());
    // Written even when there are no blocks, as an empty array.
    o["blocks"] = std::move(list);
    return o;
}

TrainingSheet TrainingSheet::withTeam(const std::optional<QString>& newTeamId) const
{
    // The copy keeps its id, so it is the same sheet under another team, not a duplicate. Passing
    // nothing detaches it, and toJson then omits the key.
    TrainingSheet s = *this;
    s.teamId = newTeamId;
    return s;
}
