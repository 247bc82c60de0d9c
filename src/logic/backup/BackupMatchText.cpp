#include "logic/backup/BackupMatchText.h"

#include "core/Json.h"
#include "core/JsonSkim.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

// Bytes a JSON text may hold inside a string as they are: printable ASCII but the
// quote and the backslash (bytes above ASCII are checked as UTF-8 on their own).
constexpr std::array<bool, 256> kPlainInString = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Copies one match object, re-indented, checking it as it goes. Output goes through
// a raw cursor into `out`: a match is tens of thousands of small tokens, and a
// bounds-checked append per token would cost more than the copy itself.
class Copier {
public:
    Copier(std::string_view text, std::optional<qint64> id, int depth, int maxDepth, QByteArray& out)
        : p_(text.data()), end_(text.data() + text.size()), id_(id), base_(depth), maxDepth_(maxDepth), out_(out),
          start_(out.size())
    {
        // Indentation adds about a third to a compact text; more only grows the buffer.
        out_.resize(start_ + qsizetype(text.size()) + qsizetype(text.size() / 2) + 256);
        o_ = out_.data() + start_;
        oend_ = out_.data() + out_.size();
    }

    std::optional<BackupMatchText::Facts> run()
    {
        skipSpace();
        const bool copied = p_ < end_ && *p_ == '{' && container(1, '}') && (skipSpace(), p_ == end_) && sawId_
            && seen_ == kRequired && teamOk_;
        out_.resize(copied ? o_ - out_.data() : start_);
        if (!copied)
            return std::nullopt;
        return facts_;
    }

private:
    // The members every match has, as the reader requires them.
    enum Seen { players = 1, sets = 2, ourTeamName = 4, opponentName = 8, date = 16 };
    static constexpr int kRequired = players | sets | ourTeamName | opponentName | date;

    // Room for `n` more bytes: checked inline for every token, grown out of line.
    Q_ALWAYS_INLINE void ensure(qsizetype n)
    {
        if (oend_ - o_ < n) [[unlikely]]
            grow(n);
    }
    Q_NEVER_INLINE void grow(qsizetype n)
    {
        const qsizetype used = o_ - out_.data();
        out_.resize(std::max(out_.size() * 3 / 2, used + n + 4096));
        o_ = out_.data() + used;
        oend_ = out_.data() + out_.size();
    }
    Q_ALWAYS_INLINE void put(const char* bytes, qsizetype n)
    {
        ensure(n);
        std::memcpy(o_, bytes, size_t(n));
        o_ += n;
    }
    Q_ALWAYS_INLINE void put(char c)
    {
        ensure(1);
        *o_++ = c;
    }
    Q_ALWAYS_INLINE void newline(int level)
    {
        const qsizetype spaces = qsizetype(level) * 2;
        ensure(spaces + 1);
        *o_++ = '\n';
        std::memset(o_, ' ', size_t(spaces));
        o_ += spaces;
    }

    Q_ALWAYS_INLINE void skipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    bool value(int level)
    {
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '{':
            return container(level, '}');
        case '[':
            return container(level, ']');
        case '"':
            return string();
        case 't':
            return literal("true", 4);
        case 'f':
            return literal("false", 5);
        case 'n':
            return literal("null", 4);
        default:
            return number();
        }
    }

    // An object or a list, its entries one a line, or "{}" / "[]" when empty.
    bool container(int level, char close)
    {
        const bool object = close == '}';
        ++p_;
        if (level > maxDepth_)
            return false;
        skipSpace();
        if (p_ < end_ && *p_ == close) {
            ++p_;
            put(object ? "{}" : "[]", 2);
            return true;
        }
        put(object ? '{' : '[');
        for (;;) {
            newline(base_ + level);
            skipSpace();
            if (!(object ? keyAndValue(level) : value(level + 1)))
                return false;
            skipSpace();
            if (p_ == end_)
                return false;
            if (*p_ == ',') {
                ++p_;
                put(',');
                continue;
            }
            if (*p_ != close)
                return false;
            ++p_;
            newline(base_ + level - 1);
            put(close);
            return true;
        }
    }

    bool keyAndValue(int level)
    {
        if (p_ == end_ || *p_ != '"')
            return false;
        const char* key = p_;
        if (!string())
            return false;
        const std::string_view name(key + 1, size_t(p_ - key - 2));
        skipSpace();
        if (p_ == end_ || *p_ != ':')
            return false;
        ++p_;
        put(": ", 2);
        skipSpace();
        return level == 1 ? member(name) : value(level + 1);
    }

    // A member of the match object itself: the members the file or the team filter
    // depend on are checked here; an escaped key could be any of them, so it is left
    // to the reader.
    bool member(std::string_view name)
    {
        if (name.find('\\') != std::string_view::npos)
            return false;
        const char* token = p_;
        const qsizetype written = o_ - out_.data();
        if (!value(2))
            return false;
        const std::string_view text(token, size_t(p_ - token));
        if (name == "id") {
            if (sawId_ || !(text == "null" || isInteger(text)))
                return false;
            sawId_ = true;
            o_ = out_.data() + written;
            if (!id_) {
                put("null", 4);
            } else {
                char digits[24];
                const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *id_);
                put(digits, end - digits);
            }
        } else if (name == "teamId") {
            if (sawTeam_)
                return false;
            sawTeam_ = true;
            teamOk_ = text == "null" || (text.front() == '"' && readTeam(text));
        } else if (name == "players" || name == "sets") {
            if (text.front() == '[')
                seen_ |= name == "players" ? players : sets;
        } else if (name == "ourTeamName" || name == "opponentName" || name == "date") {
            if (text.front() == '"')
                seen_ |= name == "ourTeamName" ? ourTeamName : name == "opponentName" ? opponentName : date;
        }
        return true;
    }

    static bool isInteger(std::string_view text)
    {
        for (char c : text)
            if (!isDigit(c) && c != '-')
                return false;
        return true;
    }

    bool readTeam(std::string_view token)
    {
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (inner.find('\\') == std::string_view::npos) {
            facts_.teamId = QString::fromUtf8(inner.data(), qsizetype(inner.size()));
            return true;
        }
        // Escapes are rare in an id; the library reads them as the match reader does.
        try {
            facts_.teamId = json::toQString(Json::parse(token));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool string()
    {
        const char* start = p_++;
        for (;;) {
            while (p_ < end_ && kPlainInString[static_cast<unsigned char>(*p_)])
                ++p_;
            if (p_ == end_)
                return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                break;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c < 0x20 || !utf8()) {
                return false;
            }
        }
        put(start, p_ - start);
        return true;
    }

    bool escape()
    {
        if (end_ - p_ < 2)
            return false;
        switch (p_[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            p_ += 2;
            return true;
        case 'u': {
            if (end_ - p_ < 6)
                return false;
            int code = 0;
            for (int i = 2; i < 6; ++i) {
                const int digit = JsonSkim::hexValue(p_[i]);
                if (digit < 0)
                    return false;
                code = code * 16 + digit;
            }
            // Surrogate pairs have rules of their own; the reader applies them.
            if (code >= 0xD800 && code <= 0xDFFF)
                return false;
            p_ += 6;
            return true;
        }
        default:
            return false;
        }
    }

    // One UTF-8 sequence as RFC 3629 allows it: no overlong forms, no surrogates,
    // nothing above U+10FFFF.
    bool utf8()
    {
        const auto at = [this](qsizetype i) { return static_cast<unsigned char>(p_[i]); };
        const auto continuation = [&at](qsizetype i) { return (at(i) & 0xC0) == 0x80; };
        const unsigned char lead = at(0);
        qsizetype length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end_ - p_ < length || at(1) < low || at(1) > high)
            return false;
        for (qsizetype i = 2; i < length; ++i)
            if (!continuation(i))
                return false;
        p_ += length;
        return true;
    }

    // A JSON number short enough that every reader takes it as it is: an exponent of
    // at most two digits cannot overflow a double.
    bool number()
    {
        const char* start = p_;
        if (*p_ == '-')
            ++p_;
        if (p_ == end_ || !isDigit(*p_))
            return false;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return false;
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            const char* digits = p_;
            while (p_ < end_ && isDigit(*p_))
                ++p_;
            if (p_ == digits || p_ - digits > 2)
                return false;
        }
        if (p_ - start > 40)
            return false;
        put(start, p_ - start);
        return true;
    }

    bool literal(const char* word, qsizetype n)
    {
        if (end_ - p_ < n || std::memcmp(p_, word, size_t(n)) != 0)
            return false;
        p_ += n;
        put(word, n);
        return true;
    }

    const char* p_;
    const char* end_;
    const std::optional<qint64> id_;
    const int base_;
    const int maxDepth_;
    QByteArray& out_;
    const qsizetype start_;
    char* o_ = nullptr;
    char* oend_ = nullptr;
    bool sawId_ = false;
    bool sawTeam_ = false;
    bool teamOk_ = true;
    int seen_ = 0;
    BackupMatchText::Facts facts_;
};

} // namespace

std::optional<BackupMatchText::Facts> BackupMatchText::append(std::string_view text, std::optional<qint64> id,
                                                              int depth, int maxDepth, QByteArray& out)
{
    return Copier(text, id, depth, maxDepth, out).run();
}
