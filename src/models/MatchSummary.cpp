#include "models/MatchSummary.h"

#include "models/MatchScore.h"
#include "models/Match.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Same limit as the whole-match reader: deeper text is refused, not followed.
constexpr size_t kMaxDepth = 512;

[[noreturn]] void malformed(size_t at)
{
    throw JsonFormatError("the match is not valid JSON (at byte " + std::to_string(at) + ")");
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Walks the structure of stored text without building values: enough to find where
// each top-level value starts and ends, and to refuse text that is cut off, has
// unbalanced or crossed brackets, or unterminated strings. Values the summary needs
// are parsed by the library, which checks them fully.
class Scanner {
public:
    explicit Scanner(std::string_view text) : s_(text) {}

    size_t pos() const { return i_; }
    bool atEnd() const { return i_ >= s_.size(); }

    void skipSpace()
    {
        while (i_ < s_.size() && isSpace(s_[i_]))
            ++i_;
    }

    void expect(char c)
    {
        skipSpace();
        if (i_ >= s_.size() || s_[i_] != c)
            malformed(i_);
        ++i_;
    }

    char peek()
    {
        skipSpace();
        if (i_ >= s_.size())
            malformed(i_);
        return s_[i_];
    }

    // At an opening quote: moves past the closing one and returns the raw text
    // between them (escapes left as they are).
    std::string_view string()
    {
        const size_t open = i_++;
        for (;;) {
            const void* hit = std::memchr(s_.data() + i_, '"', s_.size() - i_);
            if (!hit)
                malformed(s_.size());
            size_t quote = size_t(static_cast<const char*>(hit) - s_.data());
            size_t backslashes = 0;
            while (quote - backslashes > open + 1 && s_[quote - backslashes - 1] == '\\')
                ++backslashes;
            i_ = quote + 1;
            if (backslashes % 2 == 0)
                return s_.substr(open + 1, quote - open - 1);
        }
    }

    // Moves past one value and returns its text.
    std::string_view value()
    {
        skipSpace();
        const size_t start = i_;
        std::string closers;
        for (;;) {
            if (i_ >= s_.size())
                malformed(i_);
            const char c = s_[i_];
            if (c == '"') {
                string();
            } else if (c == '{' || c == '[') {
                if (closers.size() >= kMaxDepth)
                    throw JsonFormatError("the match is nested deeper than " + std::to_string(kMaxDepth) + " levels");
                closers.push_back(c == '{' ? '}' : ']');
                ++i_;
            } else if (c == '}' || c == ']' || c == ',') {
                if (closers.empty()) {
                    if (i_ == start)
                        malformed(i_);
                    break;
                }
                if (c != ',') {
                    if (c != closers.back())
                        malformed(i_);
                    closers.pop_back();
                }
                ++i_;
            } else if (closers.empty() && isSpace(c)) {
                break;
            } else {
                ++i_;
            }
            if (closers.empty() && (c == '"' || c == '}' || c == ']'))
                break;
        }
        return s_.substr(start, i_ - start);
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

Json parseValue(std::string_view text, size_t at)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        malformed(at);
    return value;
}

// The keys the summary reads or checks as the whole-match reader would; `players`
// is looked at for its shape and, for a match that may be planned, its actions.
bool isSummaryKey(std::string_view key)
{
    static constexpr std::string_view kKeys[] = {"id", "uid", "ourTeamName", "opponentName", "date", "sets", "genericEvents",
                                                 "videoUrl", "teamId", "myTeamIsHome", "isFriendly",
                                                 "trackTrajectories", "liveScouting", "lineups", "objectives",
                                                 "eventId"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

bool setsAreZeroZero(const std::vector<MatchSet>& sets)
{
    return std::all_of(sets.begin(), sets.end(), [](const MatchSet& s) { return s.isZeroZero(); });
}

} // namespace

MatchSummary MatchSummary::of(const Match& match)
{
    MatchSummary s;
    s.id = match.id.value_or(0);
    s.uid = match.uid;
    s.ourTeamName = match.ourTeamName;
    s.opponentName = match.opponentName;
    s.date = match.date;
    const MatchScore score = MatchScore::of(match);
    s.sets = score.shownSets();
    s.unfinishedSets = score.unfinishedSets();
    s.videoUrl = match.videoUrl;
    s.teamId = match.teamId;
    s.myTeamIsHome = match.myTeamIsHome;
    s.eventId = match.eventId;
    s.isFriendly = match.isFriendly;
    s.planned = match.isPlanned();
    return s;
}

MatchScore MatchSummary::score() const
{
    return MatchScore::ofShown(sets, unfinishedSets);
}

MatchOutcome MatchSummary::outcome(bool myTeamIsAway) const
{
    return score().outcome(myTeamIsAway, isFriendly);
}

MatchSummary MatchSummary::fromJsonText(std::string_view utf8)
{
    Scanner scan(utf8);
    Json head = Json::object();
    std::string_view players;
    size_t playersAt = 0;

    scan.expect('{');
    if (scan.peek() == '}') {
        scan.expect('}');
    } else {
        for (;;) {
            if (scan.peek() != '"')
                malformed(scan.pos());
            const size_t keyAt = scan.pos();
            std::string_view rawKey = scan.string();
            std::string decodedKey;
            if (rawKey.find('\\') != std::string_view::npos) {
                const Json key = parseValue(utf8.substr(keyAt, scan.pos() - keyAt), keyAt);
                decodedKey = key.get<std::string>();
                rawKey = decodedKey;
            }
            scan.expect(':');
            scan.skipSpace();
            const size_t valueAt = scan.pos();
            const std::string_view value = scan.value();
            if (rawKey == "players") {
                players = value;
                playersAt = valueAt;
            } else if (isSummaryKey(rawKey)) {
                head[std::string(rawKey)] = parseValue(value, valueAt);
            }
            const char next = scan.peek();
            scan.expect(next == ',' ? ',' : '}');
            if (next != ',')
                break;
        }
    }
    scan.skipSpace();
    if (!scan.atEnd())
        malformed(scan.pos());

    if (players.empty())
        throw JsonFormatError("field 'players' is missing");
    if (players.front() != '[')
        json::requireArray(Json{{"players", parseValue(players, playersAt)}}, "players");

    MatchSummary s;
    s.uid = json::optString(head, "uid");
    s.ourTeamName = json::requireString(head, "ourTeamName");
    s.opponentName = json::requireString(head, "opponentName");
    s.date = json::requireDateTime(head, "date");
    const Json& sets = json::requireArray(head, "sets");
    s.sets.reserve(sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
        s.sets.push_back(json::within("sets[" + std::to_string(i) + "]", [&] { return MatchSet::fromJson(sets[i]); }));
    bool anyPointEvent = false;
    if (const Json* events = json::optArray(head, "genericEvents")) {
        for (size_t i = 0; i < events->size(); ++i)
            json::within("genericEvents[" + std::to_string(i) + "]", [&] { return GenericEvent::fromJson((*events)[i]); });
        anyPointEvent = !events->empty();
    }
    s.videoUrl = json::optString(head, "videoUrl");
    s.teamId = json::optString(head, "teamId");
    s.eventId = json::optString(head, "eventId");
    s.myTeamIsHome = json::optBoolValue(head, "myTeamIsHome");
    s.isFriendly = json::optBool(head, "isFriendly");
    // Read only to refuse what the whole-match reader refuses.
    json::optInt(head, "id");
    json::optBool(head, "trackTrajectories");
    // The score of a live-scouted match comes from its touches: read it whole. One
    // whose touches cannot be read is still listed, with its stored scores; opening
    // it says what is wrong.
    if (json::optBool(head, "liveScouting")) {
        try {
            MatchSummary whole = of(Match::fromJsonText(QByteArray(utf8.data(), qsizetype(utf8.size()))));
            whole.id = 0;
            return whole;
        } catch (const JsonFormatError&) {
        }
    }
    if (const Json* lineups = json::optArray(head, "lineups"))
        for (size_t i = 0; i < lineups->size(); ++i)
            json::within("lineups[" + std::to_string(i) + "]", [&] { return Lineup::fromJson((*lineups)[i]); });
    if (auto it = head.find("objectives"); it != head.end() && !it->is_null())
        json::within("objectives", [&] { return MatchObjectives::fromJson(*it); });

    // Only a fixture can be planned; whether it has readable actions is read from
    // its players alone, which for a fixture are a roster without touches.
    if (s.eventId && !anyPointEvent && setsAreZeroZero(s.sets)) {
        const Json list = parseValue(players, playersAt);
        bool anyAction = false;
        for (size_t i = 0; i < list.size(); ++i) {
            const Player player
                = json::within("players[" + std::to_string(i) + "]", [&] { return Player::fromJson(list[i]); });
            anyAction = anyAction || !player.actions.empty();
        }
        s.planned = !anyAction;
    }
    return s;
}
