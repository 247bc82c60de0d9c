#include "models/MatchJsonReader.h"


#include <QSet>
#include <QString>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Thrown to hand the text over to the general reader.
struct Unhandled {};

[[noreturn]] void unhandled() { throw Unhandled{}; }

// Deeper values are rare in stored text; the general reader applies the real limit.
constexpr int kMaxDepth = 32;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes that stand for themselves inside a string: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> kPlainInString = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

enum class ActionKey {
    skill,
    evaluation,
    timestamp,
    playerId,
    setId,
    videoSeconds,
    trajectory,
    trajectory2,
    netTouch,
    serveType,
    zone,
    rotationIndex,
    unknown
};

ActionKey actionKey(std::string_view key)
{
    static constexpr std::pair<std::string_view, ActionKey> kKeys[] = {
        {"skill", ActionKey::skill},
        {"evaluation", ActionKey::evaluation},
        {"timestamp", ActionKey::timestamp},
        {"playerId", ActionKey::playerId},
        {"setId", ActionKey::setId},
        {"videoSeconds", ActionKey::videoSeconds},
        {"trajectory", ActionKey::trajectory},
        {"trajectory2", ActionKey::trajectory2},
        {"netTouch", ActionKey::netTouch},
        {"serveType", ActionKey::serveType},
        {"zone", ActionKey::zone},
        {"rotationIndex", ActionKey::rotationIndex},
    };
    for (const auto& [name, value] : kKeys)
        if (name == key)
            return value;
    return ActionKey::unknown;
}

class Reader {
public:
    Reader(const char* begin, const char* end, MatchJsonReader::Bounds bounds)
        : p_(begin), end_(end), bounds_(bounds)
    {
        // Each action stands twice in our text, at about a hundred bytes each time.
        if (bounds_.maxValues == 0)
            actions_.reserve(size_t(end - begin) / 256);
    }

    // The players, and every other top-level member but allActions as a tree.
    void document(Json& head, std::vector<Player>& players)
    {
        players_ = &players;
        document(head);
    }

    // The same with the players handed to `visitor`, whose ids must all differ.
    void document(Json& head, MatchJsonReader::PlayerVisitor& visitor)
    {
        visitor_ = &visitor;
        document(head);
    }

private:
    void document(Json& head)
    {
        counted();
        bool sawPlayers = false;
        bool sawAllActions = false;
        object([&](std::string_view key) {
            if (key == "players") {
                if (sawPlayers)
                    unhandled();
                sawPlayers = true;
                readPlayers();
            } else if (key == "allActions") {
                // Rebuilt from the players; the stored copy only has to be well formed.
                if (sawAllActions)
                    unhandled();
                sawAllActions = true;
                storedActions();
            } else {
                std::string name(key);
                if (head.contains(name))
                    unhandled();
                const char* start = p_;
                skip(1);
                Json value = Json::parse(start, p_, nullptr, false);
                if (value.is_discarded())
                    unhandled();
                head.emplace(std::move(name), std::move(value));
            }
        });
        space();
        if (p_ != end_ || !sawPlayers)
            unhandled();
    }

    void space()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    char peek()
    {
        space();
        if (p_ >= end_)
            unhandled();
        return *p_;
    }

    void expect(char c)
    {
        if (peek() != c)
            unhandled();
        ++p_;
    }

    bool consume(char c)
    {
        if (peek() != c)
            return false;
        ++p_;
        return true;
    }

    // Calls onKey(key) for each member with the reader at the start of its value;
    // onKey must read the value.
    template <class OnKey>
    void object(OnKey&& onKey)
    {
        expect('{');
        enter();
        if (consume('}')) {
            --depth_;
            return;
        }
        do {
            if (peek() != '"')
                unhandled();
            const std::string_view key = string();
            expect(':');
            space();
            counted();
            onKey(key);
        } while (consume(','));
        expect('}');
        --depth_;
    }

    template <class OnElement>
    void array(OnElement&& onElement)
    {
        expect('[');
        enter();
        if (consume(']')) {
            --depth_;
            return;
        }
        do {
            space();
            counted();
            onElement();
        } while (consume(','));
        expect(']');
        --depth_;
    }

    // Every value counts once where it starts (the document, each member, each
    // element), as the bounds are counted.
    void counted()
    {
        if (bounds_.maxValues > 0 && ++values_ > bounds_.maxValues)
            unhandled();
    }

    void enter()
    {
        if (depth_ >= bounds_.maxDepth)
            unhandled();
        ++depth_;
    }

    // Moves past one well-formed UTF-8 sequence that starts with a byte above 0x7F.
    void utf8Sequence()
    {
        const auto at = [this](int k) -> unsigned {
            if (p_ + k >= end_)
                unhandled();
            return static_cast<unsigned char>(p_[k]);
        };
        const auto follows = [](unsigned b, unsigned low = 0x80, unsigned high = 0xBF) {
            return b >= low && b <= high;
        };
        const unsigned lead = at(0);
        int length = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = follows(at(1)) ? 2 : 0;
        else if (lead == 0xE0)
            length = follows(at(1), 0xA0) && follows(at(2)) ? 3 : 0;
        else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            length = follows(at(1)) && follows(at(2)) ? 3 : 0;
        else if (lead == 0xED)
            length = follows(at(1), 0x80, 0x9F) && follows(at(2)) ? 3 : 0;
        else if (lead == 0xF0)
            length = follows(at(1), 0x90) && follows(at(2)) && follows(at(3)) ? 4 : 0;
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = follows(at(1)) && follows(at(2)) && follows(at(3)) ? 4 : 0;
        else if (lead == 0xF4)
            length = follows(at(1), 0x80, 0x8F) && follows(at(2)) && follows(at(3)) ? 4 : 0;
        if (length == 0)
            unhandled();
        p_ += length;
    }

    // At an opening quote: the decoded text, valid until the next string is read.
    std::string_view string()
    {
        const char* start = ++p_;
        // Plain ASCII, nearly every byte of stored text, a table look-up each.
        while (p_ < end_ && kPlainInString[static_cast<unsigned char>(*p_)])
            ++p_;
        for (;;) {
            if (p_ >= end_)
                unhandled();
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"')
                return std::string_view(start, size_t(p_++ - start));
            if (c == '\\')
                break;
            if (c < 0x20)
                unhandled();
            if (c >= 0x80)
                utf8Sequence();
            else
                ++p_;
        }
        // With escapes: decode into the scratch buffer.
        scratch_.assign(start, p_);
        for (;;) {
            if (p_ >= end_)
                unhandled();
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return scratch_;
            }
            if (c == '\\') {
                if (++p_ >= end_)
                    unhandled();
                switch (*p_) {
                case '"': scratch_ += '"'; break;
                case '\\': scratch_ += '\\'; break;
                case '/': scratch_ += '/'; break;
                case 'b': scratch_ += '\b'; break;
                case 'f': scratch_ += '\f'; break;
                case 'n': scratch_ += '\n'; break;
                case 'r': scratch_ += '\r'; break;
                case 't': scratch_ += '\t'; break;
                default: unhandled();  // \u and anything else
                }
                ++p_;
            } else if (c < 0x20) {
                unhandled();
            } else if (c >= 0x80) {
                const char* from = p_;
                utf8Sequence();
                scratch_.append(from, p_);
            } else {
                scratch_ += char(c);
                ++p_;
            }
        }
    }

    QString text()
    {
        if (peek() != '"')
            unhandled();
        const std::string_view s = string();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }

    struct Number {
        std::string_view text;
        bool integer = true;
    };

    Number number()
    {
        const char* start = p_;
        if (p_ < end_ && *p_ == '-')
            ++p_;
        if (p_ >= end_)
            unhandled();
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        } else {
            unhandled();
        }
        bool integer = true;
        if (p_ < end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ >= end_ || !isDigit(*p_))
                unhandled();
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ >= end_ || !isDigit(*p_))
                unhandled();
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        }
        return {std::string_view(start, size_t(p_ - start)), integer};
    }

    // A number the general parser also takes: it refuses numbers too large for a
    // double (small integers cannot be). Numbers too close to zero for a double are
    // left to it as well.
    void finiteNumber()
    {
        const Number n = number();
        if (n.integer && n.text.size() < 19)
            return;
        double value = 0;
        const auto [end, error] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
        if (error != std::errc() || end != n.text.data() + n.text.size() || !std::isfinite(value))
            unhandled();
    }

    qint64 integer()
    {
        space();
        // Most integers of a match are a digit or two (ratings, sets, zones).
        if (end_ - p_ >= 3 && p_[0] >= '1' && p_[0] <= '9') {
            if (!isDigit(p_[1]) && p_[1] != '.' && p_[1] != 'e' && p_[1] != 'E')
                return *p_++ - '0';
            if (!isDigit(p_[2]) && p_[2] != '.' && p_[2] != 'e' && p_[2] != 'E') {
                const qint64 value = (p_[0] - '0') * 10 + (p_[1] - '0');
                p_ += 2;
                return value;
            }
        }
        const Number n = number();
        if (!n.integer)
            unhandled();
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
        if (error != std::errc() || end != n.text.data() + n.text.size())
            unhandled();
        return value;
    }

    int integer32()
    {
        const qint64 value = integer();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            unhandled();
        return int(value);
    }

    double real()
    {
        space();
        const Number n = number();
        double value = 0;
        const auto [end, error] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
        if (error != std::errc() || end != n.text.data() + n.text.size())
            unhandled();
        return value;
    }

    bool atNull()
    {
        if (peek() != 'n')
            return false;
        literal("null");
        return true;
    }

    void literal(std::string_view word)
    {
        if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            unhandled();
        p_ += word.size();
    }

    std::optional<int> optionalInteger32() { return atNull() ? std::nullopt : std::optional<int>(integer32()); }

    // Checks one value of any kind for well-formedness without keeping it.
    void skip(int depth)
    {
        switch (peek()) {
        case '{':
            if (depth >= kMaxDepth)
                unhandled();
            object([&](std::string_view) { skip(depth + 1); });
            return;
        case '[':
            if (depth >= kMaxDepth)
                unhandled();
            array([&] { skip(depth + 1); });
            return;
        case '"': string(); return;
        case 't': literal("true"); return;
        case 'f': literal("false"); return;
        case 'n': literal("null"); return;
        default: finiteNumber(); return;
        }
    }

    DateTime timestamp()
    {
        if (peek() != '"')
            unhandled();
        const std::string_view s = string();
        // The form our writer uses: yyyy-MM-ddTHH:mm:ss.zzz, three more fraction
        // digits when set, Z for UTC. Anything else goes through the lenient reader.
        const auto digits = [&s](size_t at, size_t count) {
            int value = 0;
            for (size_t i = at; i < at + count; ++i) {
                if (!isDigit(s[i]))
                    return -1;
                value = value * 10 + (s[i] - '0');
            }
            return value;
        };
        const size_t plain = s.size() - (!s.empty() && s.back() == 'Z' ? 1 : 0);
        if ((plain == 23 || plain == 26) && s[4] == '-' && s[7] == '-' && s[10] == 'T' && s[13] == ':'
            && s[16] == ':' && s[19] == '.') {
            const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
            const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
            const int millis = digits(20, 3), micros = plain == 26 ? digits(23, 3) : 0;
            if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59
                && second >= 0 && second <= 59 && millis >= 0 && micros >= 0) {
                const DateTime value
                    = DateTime::fromParts(year, month, day, hour, minute, second, millis * 1000 + micros, plain != s.size());
                if (!value.isNull())
                    return value;
            }
        }
        const auto value = DateTime::parse(QString::fromUtf8(s.data(), qsizetype(s.size())));
        if (!value)
            unhandled();
        return *value;
    }

    std::optional<Trajectory> trajectory()
    {
        if (atNull())
            return std::nullopt;
        Trajectory t;
        unsigned seen = 0;
        object([&](std::string_view key) {
            // Other keys are not kept; a repeated one counts with its last value.
            double* slot = key == "sx" ? &t.sx : key == "sy" ? &t.sy : key == "ex" ? &t.ex : key == "ey" ? &t.ey : nullptr;
            if (!slot) {
                skip(3);
                return;
            }
            seen |= slot == &t.sx ? 1u : slot == &t.sy ? 2u : slot == &t.ex ? 4u : 8u;
            *slot = real();
        });
        if (seen != 15u || !t.isFinite())
            unhandled();
        return t;
    }

    // Every field the text can set is set again: one object serves every action of a
    // visited match.
    void action(VolleyballAction& a)
    {
        const auto clear = [&a] {
            a.videoSeconds.reset();
            a.trajectory.reset();
            a.trajectory2.reset();
            a.netTouch = false;
            a.serveType.reset();
            a.zone.reset();
            a.rotationIndex.reset();
        };
        clear();
        const char* start = p_;
        const int depth = depth_;
        if (plainAction(a))
            return;
        p_ = start;
        depth_ = depth;
        clear();
        unsigned seen = 0;
        object([&](std::string_view name) {
            const ActionKey key = actionKey(name);
            if (key == ActionKey::unknown)
                unhandled();
            const unsigned bit = 1u << unsigned(key);
            if (seen & bit)
                unhandled();
            seen |= bit;
            actionValue(key, a);
        });
        if ((seen & kRequiredActionKeys) != kRequiredActionKeys)
            unhandled();
    }

    static constexpr unsigned kRequiredActionKeys
        = (1u << unsigned(ActionKey::skill)) | (1u << unsigned(ActionKey::evaluation))
          | (1u << unsigned(ActionKey::timestamp)) | (1u << unsigned(ActionKey::playerId))
          | (1u << unsigned(ActionKey::setId));

    // The value of one known key of an action, with the reader at its start.
    void actionValue(ActionKey key, VolleyballAction& a)
    {
        switch (key) {
        case ActionKey::skill: {
            const auto skill = skillFromIndex(integer());
            if (!skill)
                unhandled();
            a.skill = *skill;
            break;
        }
        case ActionKey::evaluation: {
            const auto evaluation = evaluationFromIndex(integer());
            if (!evaluation)
                unhandled();
            a.evaluation = *evaluation;
            break;
        }
        case ActionKey::timestamp: a.timestamp = timestamp(); break;
        case ActionKey::playerId: a.playerId = integer(); break;
        case ActionKey::setId: a.setId = integer32(); break;
        case ActionKey::videoSeconds: a.videoSeconds = optionalInteger32(); break;
        case ActionKey::trajectory: a.trajectory = trajectory(); break;
        case ActionKey::trajectory2: a.trajectory2 = trajectory(); break;
        case ActionKey::netTouch:
            if (peek() == 't') {
                literal("true");
                a.netTouch = true;
            } else {
                skip(3);
            }
            break;
        case ActionKey::serveType:
            if (peek() == '"')
                a.serveType = serveTypeFromName(string());
            else
                skip(3);
            break;
        case ActionKey::zone: a.zone = optionalInteger32(); break;
        case ActionKey::rotationIndex: a.rotationIndex = optionalInteger32(); break;
        case ActionKey::unknown: break;
        }
    }

    // An action whose keys stand as our writer puts them: in the order of ActionKey,
    // with no space or escape around them. The keys are matched byte for byte and
    // each value read as action() reads it; false (the reader anywhere in the object)
    // for anything else, which action() then reads as any object is read.
    bool plainAction(VolleyballAction& a)
    {
        if (bounds_.maxValues > 0 || bounds_.maxDepth != std::numeric_limits<int>::max() || p_ >= end_ || *p_ != '{')
            return false;
        ++p_;
        ++depth_;
        constexpr size_t kKeys = size_t(ActionKey::unknown);
        size_t next = 0;
        for (;;) {
            if (next > 0) {
                if (p_ >= end_)
                    return false;
                if (*p_ == '}' && next > size_t(ActionKey::setId)) {
                    ++p_;
                    --depth_;
                    return true;
                }
                if (*p_ != ',')
                    return false;
                ++p_;
            }
            // Required keys come in turn; an optional one may be left out.
            size_t length = 0;
            while (next < kKeys && (length = plainKey(ActionKey(next))) == 0) {
                if (next <= size_t(ActionKey::setId))
                    return false;
                ++next;
            }
            if (next == kKeys)
                return false;
            p_ += length;
            actionValue(ActionKey(next), a);
            ++next;
        }
    }

    // The length of `key`'s text with its quotes and colon where the text goes on
    // with it; 0 where it does not. Each length is known here, so that the compiler
    // compares a few words instead of calling memcmp a dozen times per action.
    size_t plainKey(ActionKey key) const
    {
        switch (key) {
        case ActionKey::skill: return startsWith("\"skill\":");
        case ActionKey::evaluation: return startsWith("\"evaluation\":");
        case ActionKey::timestamp: return startsWith("\"timestamp\":");
        case ActionKey::playerId: return startsWith("\"playerId\":");
        case ActionKey::setId: return startsWith("\"setId\":");
        case ActionKey::videoSeconds: return startsWith("\"videoSeconds\":");
        case ActionKey::trajectory: return startsWith("\"trajectory\":");
        case ActionKey::trajectory2: return startsWith("\"trajectory2\":");
        case ActionKey::netTouch: return startsWith("\"netTouch\":");
        case ActionKey::serveType: return startsWith("\"serveType\":");
        case ActionKey::zone: return startsWith("\"zone\":");
        case ActionKey::rotationIndex: return startsWith("\"rotationIndex\":");
        case ActionKey::unknown: break;
        }
        return 0;
    }

    template <size_t N>
    size_t startsWith(const char (&text)[N]) const
    {
        constexpr size_t length = N - 1;
        return size_t(end_ - p_) >= length && std::memcmp(p_, text, length) == 0 ? length : 0;
    }

    Player player()
    {
        Player p;
        unsigned seen = 0;
        const auto once = [&seen](unsigned bit) {
            if (seen & bit)
                unhandled();
            seen |= bit;
        };
        object([&](std::string_view key) {
            if (key == "id") {
                once(1);
                p.id = integer();
            } else if (key == "name") {
                once(2);
                p.name = text();
            } else if (key == "number") {
                once(4);
                p.number = integer32();
            } else if (key == "actions") {
                once(8);
                array([&] {
                    const char* at = p_;
                    if (visitor_) {
                        action(visited_);
                        visitor_->action(visited_);
                    } else {
                        auto a = std::make_shared<VolleyballAction>();
                        action(*a);
                        p.actions.push_back(std::move(a));
                    }
                    readAction(at);
                });
            } else if (key == "roles") {
                once(16);
                if (!atNull())
                    array([&] { p.roles << text(); });
            } else {
                // The player reader ignores keys it does not know.
                skip(2);
            }
        });
        if ((seen & 15u) != 15u)
            unhandled();
        return p;
    }

    void readPlayers()
    {
        array([&] {
            Player p = player();
            if (!visitor_) {
                players_->push_back(std::move(p));
                return;
            }
            if (ids_.contains(p.id))
                unhandled();
            ids_.insert(p.id);
            visitor_->player(p.id, p.name, p.number);
        });
    }

    // The stored copy of every action in time order, which our writer gives the
    // bytes of the players' own: an element with the bytes of an action read above
    // is as well formed as that one, and is passed over without reading it again.
    // Anything else is read as any value is. Not where the values are counted (each
    // would count once more).
    void storedActions()
    {
        if (bounds_.maxValues > 0 || actions_.empty() || peek() != '[') {
            skip(1);
            return;
        }
        size_t slots = 16;
        while (slots < actions_.size() * 2)
            slots *= 2;
        const size_t mask = slots - 1;
        std::vector<quint32> table(slots, 0);  // an index into actions_ plus one; 0: free
        for (size_t i = 0; i < actions_.size(); ++i) {
            size_t at = size_t(actions_[i].hash) & mask;
            while (table[at] != 0)
                at = (at + 1) & mask;
            table[at] = quint32(i + 1);
        }
        array([&] {
            if (size_t(end_ - p_) >= kActionHead) {
                const quint64 hash = headHash(p_);
                for (size_t at = size_t(hash) & mask; table[at] != 0; at = (at + 1) & mask) {
                    const ReadAction& a = actions_[table[at] - 1];
                    if (a.hash == hash && size_t(end_ - p_) >= a.length && std::memcmp(p_, a.at, a.length) == 0) {
                        p_ += a.length;
                        return;
                    }
                }
            }
            skip(2);
        });
    }

    // An action's first bytes hold its rating and time: enough to tell most apart.
    static constexpr size_t kActionHead = 64;

    static quint64 headHash(const char* at)
    {
        quint64 hash = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < kActionHead; i += 8) {
            quint64 word;
            std::memcpy(&word, at + i, 8);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return hash;
    }

    void readAction(const char* at)
    {
        const size_t length = size_t(p_ - at);
        if (bounds_.maxValues == 0 && length >= kActionHead && length <= std::numeric_limits<quint32>::max())
            actions_.push_back({at, quint32(length), headHash(at)});
    }

    struct ReadAction {
        const char* at;
        quint32 length;
        quint64 hash;
    };
    std::vector<ReadAction> actions_;

    const char* p_;
    const char* end_;
    MatchJsonReader::Bounds bounds_;
    int depth_ = 0;
    qint64 values_ = 0;
    std::string scratch_;
    std::vector<Player>* players_ = nullptr;
    MatchJsonReader::PlayerVisitor* visitor_ = nullptr;
    VolleyballAction visited_;
    QSet<qint64> ids_;  // of the visited players
};

} // namespace

namespace {

// Room for every member a match has: the head grows member by member, and a vector
// of (const key, value) pairs copies every value it holds when it grows.
void reserveHead(Json& head) { head.get_ref<Json::object_t&>().reserve(24); }

} // namespace

bool MatchJsonReader::tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players)
{
    return tryRead(utf8, head, players, Bounds{});
}

bool MatchJsonReader::tryVisit(QByteArrayView utf8, Json& head, PlayerVisitor& visitor)
{
    head = Json::object();
    reserveHead(head);
    try {
        Reader(utf8.data(), utf8.data() + utf8.size(), Bounds{}).document(head, visitor);
        return true;
    } catch (const Unhandled&) {
        return false;
    }
}

bool MatchJsonReader::tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players, Bounds bounds)
{
    head = Json::object();
    reserveHead(head);
    players.clear();
    try {
        Reader(utf8.data(), utf8.data() + utf8.size(), bounds).document(head, players);
        return true;
    } catch (const Unhandled&) {
        return false;
    }
}
