/*
 * Reads, writes, copies and edits a match. A touch is one shared object that sits both in its
 * player's list and in allActions, and the adding, removing and undoing methods here keep the two
 * in step. On reading, the players' lists are the source and allActions is rebuilt from them,
 * whatever the document stored. Text goes through the fast MatchJsonReader first and through the
 * general parser when that gives no match. Keys the reader does not know travel in `extra` and are
 * written back.
 */
#include "models/Match.h"
#include "models/MatchJsonReader.h"
#include "models/MatchSide.h"

#include "core/Clock.h"
#include "core/Ids.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace {

// A key that is read into a field must stand here too. Otherwise it also lands in `extra`, and
// toJson, which starts from `extra`, would write the old value back after the field was cleared.
constexpr std::array<std::string_view, 18> kKnownKeys{
    "id", "uid", "ourTeamName", "opponentName", "date", "players", "sets", "allActions", "genericEvents",
    "videoUrl", "teamId", "myTeamIsHome", "isFriendly", "trackTrajectories", "liveScouting", "lineups",
    "objectives", "eventId"};

bool isKnownKey(std::string_view key)
{
    return std::find(kKnownKeys.begin(), kKnownKeys.end(), key) != kKnownKeys.end();
}

std::string indexed(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Reads every element of an optional array with `read`, naming the failing element.
template <class T, class Read>
std::vector<T> readList(const Json& obj, const char* key, Read read)
{
    std::vector<T> out;
    const Json* array = json::optArray(obj, key);
    if (!array)
        return out;
    out.reserve(array->size());
    for (size_t i = 0; i < array->size(); ++i)
        out.push_back(json::within(indexed(key, i), [&] { return read((*array)[i]); }));
    return out;
}

// Gives every player a distinct id: a repeated id is replaced by the next value
// from the current time in microseconds that is not taken yet. Each player's
// actions then carry their player's id.
void renumberDuplicateIds(std::vector<Player>& players)
{
    QSet<qint64> seen;
    seen.reserve(qsizetype(players.size()));
    qint64 counter = Clock::nowMicros();
    for (auto& player : players) {
        // The first holder keeps its id: of 4, 7, 4 the third player gets the time value. If that
        // value equals the id of a later player, that player is found repeated in turn and
        // renumbered, so the ids still end distinct.
        if (seen.contains(player.id)) {
            while (seen.contains(counter))
                ++counter;
            player.id = counter++;
        }
        seen.insert(player.id);
        // This runs for players with an unchanged id as well, because addAction and undoLastAction
        // find the owner through the action's playerId.
        for (auto& action : player.actions)
            action->playerId = player.id;
    }
}

Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

// Stands in for identity when the two lists hold different objects for one touch. The player is
// not compared because the caller searches the owner's list.
bool sameTouch(const VolleyballAction& a, const VolleyballAction& b)
{
    return a.skill == b.skill && a.evaluation == b.evaluation && a.setId == b.setId && a.timestamp == b.timestamp;
}

// Builds the document tree from parser events like the library's own builder,
// except that the value of the top-level "allActions" key is skipped: the reader
// rebuilds that list from the players and never looks at the stored copy.
// Nesting is capped: copying and writing a tree recurse, so an absurdly deep
// unknown value must be refused here rather than overflow the stack later.
class DocumentWithoutAllActions {
public:
    static constexpr std::size_t kMaxDepth = 512;

    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit DocumentWithoutAllActions(Json& root) : root_(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& key)
    {
        if (skipDepth_ > 0)
            return true;
        // One open container at the time of a key means the root object, so an "allActions" deeper
        // in the document is kept.
        if (open_.size() == 1 && key == "allActions") {
            skipNext_ = true;
            return true;
        }
        // This creates the entry, or finds it again when a key is repeated, in which case the
        // later value replaces the earlier one.
        slot_ = &(*open_.back())[key];
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&)
    {
        error_ = "the match is not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // Where the next value goes: the root, the end of the open array, or the slot
    // of the last key of the open object.
    Json* place(Json&& value)
    {
        // No container is open when the value of the document itself arrives, so that value
        // becomes the root.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json* parent = open_.back();
        if (parent->is_array()) {
            parent->push_back(std::move(value));
            return &parent->back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool put(Json&& value)
    {
        if (skipDepth_ > 0)
            return true;
        // A plain value such as null after the skipped key ends the skipping at once, so the next
        // key is stored as usual.
        if (skipNext_) {
            skipNext_ = false;
            return true;
        }
        place(std::move(value));
        return true;
    }

    bool open(Json&& container)
    {
        // Skipped containers count towards the depth too. The root is level 1, so 512 nested
        // containers pass and the 513th stops the parse.
        if (open_.size() + std::size_t(skipDepth_) >= kMaxDepth) {
            error_ = "the match is nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        // For "allActions": [{}] the depth goes 1, 2, 1, 0 while open_ stays as it was. The flag
        // is cleared here because from now on the depth alone marks the skipping.
        if (skipDepth_ > 0 || skipNext_) {
            skipNext_ = false;
            ++skipDepth_;
            return true;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        // The parser reports openings and closings in pairs, so a positive depth means that the
        // container ending here is a skipped one.
        if (skipDepth_ > 0)
            --skipDepth_;
        else
            open_.pop_back();
        return true;
    }

    Json& root_;
    // The containers being filled, outermost first. The pointers stay valid because a parent gets
    // no new element until the child on top of it is closed.
    std::vector<Json*> open_;
    Json* slot_ = nullptr;
    int skipDepth_ = 0;
    bool skipNext_ = false;
    std::string error_;
};

} // namespace

// allActions is missing from this list on purpose: copying it would share the source's touches.
// Any field added to Match has to be added here as well, or copies silently lose it.
Match::Match(const Match& other)
    : id(other.id),
      uid(other.uid),
      ourTeamName(other.ourTeamName),
      opponentName(other.opponentName),
      date(other.date),
      players(other.players),
      sets(other.sets),
      genericEvents(other.genericEvents),
      videoUrl(other.videoUrl),
      teamId(other.teamId),
      myTeamIsHome(other.myTeamIsHome),
      isFriendly(other.isFriendly),
      trackTrajectories(other.trackTrajectories),
      liveScouting(other.liveScouting),
      lineups(other.lineups),
      objectives(other.objectives),
      eventId(other.eventId),
      extra(other.extra)
{
    // The players' copies cloned their actions in order; point allActions at those
    // clones so the copy keeps "the same object" in both lists.
    std::unordered_map<const VolleyballAction*, ActionPtr> cloneOf;
    // Both matches are walked with the same indexes, which relies on the copied players keeping
    // the order of their actions.
    for (size_t p = 0; p < players.size(); ++p)
        for (size_t i = 0; i < players[p].actions.size(); ++i)
            cloneOf.emplace(other.players[p].actions[i].get(), players[p].actions[i]);
    allActions.reserve(other.allActions.size());
    for (const auto& action : other.allActions) {
        auto it = cloneOf.find(action.get());
        // A touch that no player holds has no clone yet and gets a copy of its own, so the new
        // match shares no touch with the source.
        allActions.push_back(it != cloneOf.end() ? it->second : std::make_shared<VolleyballAction>(*action));
    }
}

Match& Match::operator=(const Match& other)
{
    if (this != &other) {
        // The copy is built in full before this match changes, so an exception while copying
        // leaves it as it was. Moving then hands over both action lists together, and they keep
        // pointing at the same objects.
        Match copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {

// Reads every field but `players`, which the caller has read already, and finishes
// the players (ids made distinct, allActions rebuilt from them).
Match readWithPlayers(const Json& obj, std::vector<Player> players)
{
    Match m;
    m.players = std::move(players);
    // Repeated ids are settled before anything can look a player up, since playerById returns the
    // first match.
    renumberDuplicateIds(m.players);
    m.syncAllActionsFromPlayers();

    m.id = json::optInt(obj, "id");
    m.uid = json::optString(obj, "uid");
    m.ourTeamName = json::requireString(obj, "ourTeamName");
    m.opponentName = json::requireString(obj, "opponentName");
    m.date = json::requireDateTime(obj, "date");
    // readList takes a missing array for an empty one, so this separate check is what makes "sets"
    // mandatory. fromJson does the same for "players".
    json::requireArray(obj, "sets");
    m.sets = readList<MatchSet>(obj, "sets", MatchSet::fromJson);
    m.genericEvents = readList<GenericEvent>(obj, "genericEvents", GenericEvent::fromJson);
    m.videoUrl = json::optString(obj, "videoUrl");
    m.teamId = json::optString(obj, "teamId");
    m.eventId = json::optString(obj, "eventId");
    // An unset side is kept apart from false, so resolveMyTeamIsHome can pass it on as not known.
    m.myTeamIsHome = json::optBoolValue(obj, "myTeamIsHome");
    m.isFriendly = json::optBool(obj, "isFriendly");
    m.trackTrajectories = json::optBool(obj, "trackTrajectories");
    m.liveScouting = json::optBool(obj, "liveScouting");
    m.lineups = readList<Lineup>(obj, "lineups", Lineup::fromJson);
    if (auto it = obj.find("objectives"); it != obj.end() && !it->is_null())
        m.objectives = json::within("objectives", [&] { return MatchObjectives::fromJson(*it); });

    // Unknown keys are kept as they are, so reading and writing a document does not drop them.
    // "allActions" counts as known, so a stored copy of it does not end up here.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!isKnownKey(it.key()))
            m.extra[it.key()] = it.value();
    return m;
}

} // namespace

Match Match::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("match is not an object");
    json::requireArray(obj, "players");
    return readWithPlayers(obj, readList<Player>(obj, "players", Player::fromJson));
}

Match Match::fromJsonText(const QByteArray& utf8)
{
    {
        // The inner block frees this first attempt before the general parser builds a tree of its
        // own.
        Json head;
        std::vector<Player> players;
        if (MatchJsonReader::tryRead(utf8, head, players)) {
            try {
                // The players have been moved away by the time this can throw, so the second
                // attempt starts again from the bytes.
                return readWithPlayers(head, std::move(players));
            } catch (const JsonFormatError&) {
                // The general reader below gives the message.
            }
        }
    }
    Json document;
    DocumentWithoutAllActions builder(document);
    if (!Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder))
        throw JsonFormatError(builder.error().empty() ? std::string("the match is not valid JSON") : builder.error());
    return fromJson(document);
}

// Unlike fromJsonText this has no second attempt and no message: text over the caps and text that
// cannot be read as a match both give nothing.
std::optional<Match> MatchJsonReader::readWithin(const QByteArray& utf8, const JsonCaps& caps)
{
    // Caps on top-level lists belong to whole documents, which this never checks.
    if (utf8.size() > caps.limits.maxBytes || !caps.lists.empty())
        return std::nullopt;
    Json head;
    std::vector<Player> players;
    if (!tryRead(utf8, head, players, {caps.limits.maxDepth, caps.maxValues}))
        return std::nullopt;
    try {
        return readWithPlayers(head, std::move(players));
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

std::optional<Match> MatchJsonReader::readVisiting(QByteArrayView utf8, PlayerVisitor& visitor)
{
    Json head;
    if (!tryVisit(utf8, head, visitor))
        return std::nullopt;
    try {
        // The match comes back without players and so without actions. isPlanned() can therefore
        // be true on it although the document holds touches. A failure at this point comes after
        // the visitor was handed to tryVisit, so its results have to be discarded by the caller.
        return readWithPlayers(head, {});
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

Json Match::toJson() const
{
    // Starting from the unknown keys lets the fields written below win over an entry of the same
    // name.
    Json out = extra.is_object() ? extra : Json::object();
    // id and videoUrl are written as null when unset, while uid, teamId and eventId are left out.
    out["id"] = id ? Json(*id) : Json(nullptr);
    if (uid)
        out["uid"] = uid->toStdString();
    out["ourTeamName"] = ourTeamName.toStdString();
    out["opponentName"] = opponentName.toStdString();
    out["date"] = json::within("date", [&] { return json::fromDateTime(date); });

    Json list = Json::array();
    for (size_t i = 0; i < players.size(); ++i)
        list.push_back(json::within(indexed("players", i), [&] { return players[i].toJson(); }));
    out["players"] = std::move(list);

    list = Json::array();
    for (const auto& set : sets)
        list.push_back(set.toJson());
    out["sets"] = std::move(list);

    // The touches are written a second time here, although fromJson rebuilds this list from the
    // players.
    list = Json::array();
    for (const auto& action : allActions)
        list.push_back(action->toJson());
    out["allActions"] = std::move(list);

    if (!genericEvents.empty()) {
        list = Json::array();
        for (const auto& event : genericEvents)
            list.push_back(event.toJson());
        out["genericEvents"] = std::move(list);
    }
    out["videoUrl"] = optionalText(videoUrl);
    if (teamId)
        out["teamId"] = teamId->toStdString();
    if (myTeamIsHome)
        out["myTeamIsHome"] = *myTeamIsHome;
    // The three flags are written when true; leaving one out stands for false.
    if (isFriendly)
        out["isFriendly"] = true;
    if (trackTrajectories)
        out["trackTrajectories"] = true;
    if (liveScouting)
        out["liveScouting"] = true;
    if (!lineups.empty()) {
        list = Json::array();
        for (const auto& lineup : lineups)
            list.push_back(lineup.toJson());
        out["lineups"] = std::move(list);
    }
    if (objectives)
        out["objectives"] = json::within("objectives", [&] { return objectives->toJson(); });
    if (eventId)
        out["eventId"] = eventId->toStdString();
    return out;
}

QString Match::newUid() { return Ids::newUuidV4(); }

std::optional<bool> Match::resolveMyTeamIsHome(const QString& teamName) const
{
    return resolveMatchSide(myTeamIsHome, teamName, ourTeamName, opponentName);
}

std::pair<int, int> Match::scoreFromMySide(const MatchSet& set) const
{
    return myTeamIsAway() ? std::pair{set.opponentScore, set.ourScore} : std::pair{set.ourScore, set.opponentScore};
}

// The reverse of scoreFromMySide. For an away team a stored 20 to 25 reads as (25, 20), and
// storing (25, 20) gives 20 to 25 again.
std::pair<int, int> Match::storedScoreFromMySide(int mine, int theirs) const
{
    return myTeamIsAway() ? std::pair{theirs, mine} : std::pair{mine, theirs};
}

// A match with no sets passes as well, because all_of is true for an empty list. Without an
// eventId the answer is false.
bool Match::isPlanned() const
{
    return eventId && allActions.empty() && genericEvents.empty()
        && std::all_of(sets.begin(), sets.end(), [](const MatchSet& s) { return s.isZeroZero(); });
}

bool Match::isUpcoming() const { return isUpcoming(Clock::now()); }

bool Match::isUpcoming(const DateTime& now) const { return isPlanned() && date > now; }

bool Match::hasVideo() const { return videoUrl && !videoUrl->isEmpty(); }

bool Match::isYouTubeVideo(const QString& mainHost, const QString& shortLinkHost) const
{
    // The hosts are searched anywhere in the address. An empty host is skipped because every
    // string contains the empty string, which would make any video match.
    return hasVideo() && ((!mainHost.isEmpty() && videoUrl->contains(mainHost))
                          || (!shortLinkHost.isEmpty() && videoUrl->contains(shortLinkHost)));
}

// The first lineup wins if two carry the same set number. The pointer leads into the vector and is
// lost when lineups are added or removed.
const Lineup* Match::lineupOfSet(int setNumber) const
{
    auto it = std::find_if(lineups.begin(), lineups.end(), [&](const Lineup& l) { return l.setId == setNumber; });
    return it == lineups.end() ? nullptr : &*it;
}

Lineup* Match::lineupOfSet(int setNumber)
{
    return const_cast<Lineup*>(std::as_const(*this).lineupOfSet(setNumber));
}

const Player* Match::playerById(qint64 playerId) const
{
    auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.id == playerId; });
    return it == players.end() ? nullptr : &*it;
}

Player* Match::playerById(qint64 playerId) { return const_cast<Player*>(std::as_const(*this).playerById(playerId)); }

bool Match::addAction(const ActionPtr& action)
{
    if (!action)
        return false;
    // The owner is looked up before either list changes, so a refused action leaves the match as
    // it was.
    Player* owner = playerById(action->playerId);
    if (!owner)
        return false;
    allActions.push_back(action);
    owner->actions.push_back(action);
    return true;
}

ActionPtr Match::addAction(VolleyballAction action)
{
    auto shared = std::make_shared<VolleyballAction>(std::move(action));
    return addAction(shared) ? shared : nullptr;
}

bool Match::removeAction(const VolleyballAction* action)
{
    if (!action)
        return false;
    // The object itself is matched by address, so an equal touch elsewhere in the match stays.
    const auto same = [action](const ActionPtr& a) { return a.get() == action; };
    // Keep the object alive until both lists have let go of it.
    ActionPtr keep;
    bool inAll = false;
    if (auto it = std::find_if(allActions.begin(), allActions.end(), same); it != allActions.end()) {
        keep = *it;
        allActions.erase(it);
        inAll = true;
    }
    for (auto& player : players) {
        if (auto it = std::find_if(player.actions.begin(), player.actions.end(), same); it != player.actions.end()) {
            player.actions.erase(it);
            return true;
        }
    }
    // Reached when no player held the touch. The result is true if at least one of the two lists
    // had it. The caller's pointer may be dangling afterwards unless someone else shares the
    // object.
    return inAll;
}

bool Match::removeGenericEvent(const GenericEvent& event)
{
    // Equal events are interchangeable, so the first one found goes and any others stay.
    auto it = std::find(genericEvents.begin(), genericEvents.end(), event);
    if (it == genericEvents.end())
        return false;
    genericEvents.erase(it);
    return true;
}

std::optional<size_t> Match::newestActionIndex(int setNumber) const
{
    std::optional<size_t> newest;
    for (size_t i = 0; i < allActions.size(); ++i) {
        const auto& a = *allActions[i];
        // "Not earlier" lets a later entry win a tie: times 10:00, 10:05, 10:05 give index 2. The
        // whole list is searched because addAction appends without sorting.
        if (a.setId == setNumber && (!newest || !(a.timestamp < allActions[*newest]->timestamp)))
            newest = i;
    }
    return newest;
}

std::optional<size_t> Match::newestGenericEventIndex(int setNumber) const
{
    std::optional<size_t> newest;
    for (size_t i = 0; i < genericEvents.size(); ++i) {
        const auto& e = genericEvents[i];
        if (e.setId == setNumber && (!newest || !(e.timestamp < genericEvents[*newest].timestamp)))
            newest = i;
    }
    return newest;
}

UndoneEvent Match::undoLastEventOfSet(int setNumber)
{
    const auto action = newestActionIndex(setNumber);
    const auto event = newestGenericEventIndex(setNumber);
    if (!action && !event)
        return std::monostate{};
    // The point event has to be strictly newer. If both were recorded at the same time, the action
    // is undone first and the event on the next call.
    if (event && (!action || allActions[*action]->timestamp < genericEvents[*event].timestamp)) {
        if (auto removed = undoLastGenericEvent(setNumber))
            return *removed;
        return std::monostate{};
    }
    if (auto removed = undoLastAction(setNumber))
        return removed;
    return std::monostate{};
}

ActionPtr Match::undoLastAction(int setNumber)
{
    const auto index = newestActionIndex(setNumber);
    if (!index)
        return nullptr;
    ActionPtr removed = allActions[*index];
    allActions.erase(allActions.begin() + qsizetype(*index));
    for (auto& player : players) {
        auto it = std::find(player.actions.begin(), player.actions.end(), removed);
        if (it != player.actions.end()) {
            player.actions.erase(it);
            return removed;
        }
    }
    // The lists were out of step: drop the owner's last matching touch instead.
    if (Player* owner = playerById(removed->playerId)) {
        // The search runs from the back to find the latest match. base() of a reverse iterator
        // points one element further on, hence the step with next before erasing.
        auto it = std::find_if(owner->actions.rbegin(), owner->actions.rend(),
                               [&](const ActionPtr& a) { return sameTouch(*a, *removed); });
        if (it != owner->actions.rend())
            owner->actions.erase(std::next(it).base());
    }
    return removed;
}

std::optional<GenericEvent> Match::undoLastGenericEvent(int setNumber)
{
    const auto index = newestGenericEventIndex(setNumber);
    if (!index)
        return std::nullopt;
    GenericEvent removed = genericEvents[*index];
    genericEvents.erase(genericEvents.begin() + qsizetype(*index));
    return removed;
}

// Needed after code changes the players' lists directly. Touches that no player holds drop out of
// allActions.
void Match::syncAllActionsFromPlayers()
{
    allActions.clear();
    size_t total = 0;
    for (const auto& player : players)
        total += player.actions.size();
    allActions.reserve(total);
    for (const auto& player : players)
        allActions.insert(allActions.end(), player.actions.begin(), player.actions.end());
    // The stable sort leaves touches with equal times in the order of the players and, within a
    // player, in that player's own order.
    std::stable_sort(allActions.begin(), allActions.end(),
                     [](const ActionPtr& a, const ActionPtr& b) { return a->timestamp < b->timestamp; });
}
