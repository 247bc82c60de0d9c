#include "models/MatchJsonReader.h"


#include <QString>
#include <charconv>
#include <cmath>
#include <cstdint>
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
    }

    // The players, and every other top-level member but allActions as a tree.
    void document(Json& head, std::vector<Player>& players)
    {
        counted();
        bool sawPlayers = false;
        bool sawAllActions = false;
        object([&](std::string_view key) {
            if (key == "players") {
                if (sawPlayers)
                    unhandled();
                sawPlayers = true;
                readPlayers(players);
            } else if (key == "allActions") {
                // Rebuilt from the players; the stored copy only has to be well formed.
                if (sawAllActions)
                    unhandled();
                sawAllActions = true;
                skip(1);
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

private:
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

    ActionPtr action()
    {
        auto a = std::make_shared<VolleyballAction>();
        unsigned seen = 0;
        object([&](std::string_view name) {
            const ActionKey key = actionKey(name);
            if (key == ActionKey::unknown)
                unhandled();
            const unsigned bit = 1u << unsigned(key);
            if (seen & bit)
                unhandled();
            seen |= bit;
            switch (key) {
            case ActionKey::skill: {
                const auto skill = skillFromIndex(integer());
                if (!skill)
                    unhandled();
                a->skill = *skill;
                break;
            }
            case ActionKey::evaluation: {
                const auto evaluation = evaluationFromIndex(integer());
                if (!evaluation)
                    unhandled();
                a->evaluation = *evaluation;
                break;
            }
            case ActionKey::timestamp: a->timestamp = timestamp(); break;
            case ActionKey::playerId: a->playerId = integer(); break;
            case ActionKey::setId: a->setId = integer32(); break;
            case ActionKey::videoSeconds: a->videoSeconds = optionalInteger32(); break;
            case ActionKey::trajectory: a->trajectory = trajectory(); break;
            case ActionKey::trajectory2: a->trajectory2 = trajectory(); break;
            case ActionKey::netTouch:
                if (peek() == 't') {
                    literal("true");
                    a->netTouch = true;
                } else {
                    skip(3);
                }
                break;
            case ActionKey::serveType:
                if (peek() == '"')
                    a->serveType = serveTypeFromName(string());
                else
                    skip(3);
                break;
            case ActionKey::zone: a->zone = optionalInteger32(); break;
            case ActionKey::rotationIndex: a->rotationIndex = optionalInteger32(); break;
            case ActionKey::unknown: break;
            }
        });
        constexpr unsigned required = (1u << unsigned(ActionKey::skill)) | (1u << unsigned(ActionKey::evaluation))
                                      | (1u << unsigned(ActionKey::timestamp)) | (1u << unsigned(ActionKey::playerId))
                                      | (1u << unsigned(ActionKey::setId));
        if ((seen & required) != required)
            unhandled();
        return a;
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
                array([&] { p.actions.push_back(action()); });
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

    void readPlayers(std::vector<Player>& players)
    {
        array([&] { players.push_back(player()); });
    }

    const char* p_;
    const char* end_;
    MatchJsonReader::Bounds bounds_;
    int depth_ = 0;
    qint64 values_ = 0;
    std::string scratch_;
};

} // namespace

bool MatchJsonReader::tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players)
{
    return tryRead(utf8, head, players, Bounds{});
}

bool MatchJsonReader::tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players, Bounds bounds)
{
    head = Json::object();
    players.clear();
    try {
        Reader(utf8.data(), utf8.data() + utf8.size(), bounds).document(head, players);
        return true;
    } catch (const Unhandled&) {
        return false;
    }
}
