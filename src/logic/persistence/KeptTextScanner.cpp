/*
 * Reads a kept card or a kept figures text by walking its bytes once, in the fixed order the
 * fields are laid out. Both entry functions drive a Scanner, which holds a position and a sticky
 * failure flag: after the first mismatch each further read returns an empty or zero value and
 * moves nothing. The parsing code can therefore run straight through without a check after each
 * field. The one verdict comes at the end, where the filled object is handed back only if nothing
 * failed and no byte is left over.
 */
#include "logic/persistence/KeptTextScanner.h"

#include <QDate>

namespace KeptTextScanner {

namespace {

// One left-to-right pass; the first thing outside the plain form stops it for good.
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : at_(text.data())
        , end_(text.data() + text.size())
    {
    }

    // Loops over arrays must test this, because after a failure the position stands still and the
    // closing bracket would never be reached.
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && at_ == end_; }

    // Looks without consuming. It is false at the end of the text and after a failure, so the byte
    // is read only while the position is inside the text.
    bool next(char c) const { return ok_ && at_ < end_ && *at_ == c; }
    // A missing character is no failure here, which suits optional parts such as the minus sign;
    // expect() is the variant that fails.
    bool take(char c)
    {
        if (!next(c))
            return false;
        ++at_;
        return true;
    }
    void expect(char c)
    {
        if (!take(c))
            ok_ = false;
    }

    // -?(0|[1-9][0-9]*), at most 18 digits so that it fits without a check.
    qint64 integer()
    {
        const bool negative = take('-');
        const char* first = at_;
        qint64 value = 0;
        // Digits past the 18th are still stepped over but not added, so the value cannot overflow
        // and the count below can reject the number.
        for (; ok_ && at_ < end_ && *at_ >= '0' && *at_ <= '9'; ++at_) {
            if (at_ - first < 18)
                value = value * 10 + (*at_ - '0');
        }
        const qsizetype digits = at_ - first;
        // "-0", a leading zero or a number too long to be sure of: the full decoder.
        if (digits == 0 || digits > 18 || (digits > 1 && *first == '0') || (negative && value == 0))
            ok_ = false;
        // A fraction or an exponent makes it no whole number.
        if (next('.') || next('e') || next('E'))
            ok_ = false;
        return negative ? -value : value;
    }

    bool boolean()
    {
        // word() leaves the flag alone on a mismatch, so "true" can be tried first and only a miss
        // on both words is a failure.
        if (word("true"))
            return true;
        if (!word("false"))
            ok_ = false;
        return false;
    }

    bool null() { return word("null"); }

    QString text()
    {
        if (!take('"')) {
            ok_ = false;
            return {};
        }
        const char* first = at_;
        bool ascii = true;
        while (ok_ && at_ < end_ && *at_ != '"') {
            const auto byte = static_cast<unsigned char>(*at_);
            // An escape, or a control character JSON does not allow raw.
            if (byte == '\\' || byte < 0x20) {
                ok_ = false;
                return {};
            }
            // Remembers whether a byte above 0x7F was seen, so that plain ASCII text skips the
            // UTF-8 check.
            ascii = ascii && byte < 0x80;
            ++at_;
        }
        if (!take('"')) {
            ok_ = false;
            return {};
        }
        // The position is already past the closing quote, hence the minus one: for "ab" it stands
        // 3 bytes after first, and the view is 2 bytes long.
        const std::string_view bytes(first, size_t(at_ - 1 - first));
        if (!ascii && !validUtf8(bytes)) {
            ok_ = false;
            return {};
        }
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

    std::optional<QString> optionalText()
    {
        if (null())
            return std::nullopt;
        return text();
    }

    // The array must hold exactly as many numbers as the tally: a shorter one fails at a missing
    // comma, a longer one at the closing bracket.
    void tally(PlayerFigures::Tally& out)
    {
        expect('[');
        for (size_t i = 0; i < out.size(); ++i) {
            if (i > 0)
                expect(',');
            out[i] = int(integer());
        }
        expect(']');
    }

private:
    // Takes the whole word or nothing. The length is compared first, so a text cut short inside
    // the word is a plain mismatch.
    bool word(std::string_view w)
    {
        if (!ok_ || size_t(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    // Well-formed UTF-8 as RFC 3629 has it (no overlong forms, no surrogates, nothing
    // past U+10FFFF), which is what a JSON parser accepts in a string.
    static bool validUtf8(std::string_view s)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const auto* end = p + s.size();
        // The bounds test comes before the byte is read, so a sequence cut off by the end of the
        // string is refused without reading past it.
        const auto continuation = [&end](const unsigned char* at, unsigned char low = 0x80, unsigned char high = 0xBF) {
            return at < end && *at >= low && *at <= high;
        };
        while (p < end) {
            const unsigned char b = *p;
            if (b < 0x80) {
                ++p;
            } else if (b >= 0xC2 && b <= 0xDF) {
                if (!continuation(p + 1))
                    return false;
                p += 2;
            } else if (b >= 0xE0 && b <= 0xEF) {
                // The second byte carries the extra limits: after E0 it starts at A0, which shuts
                // out overlong forms, and after ED it stops at 9F, which shuts out the surrogates
                // from U+D800.
                const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
                const unsigned char high = b == 0xED ? 0x9F : 0xBF;
                if (!continuation(p + 1, low, high) || !continuation(p + 2))
                    return false;
                p += 3;
            } else if (b >= 0xF0 && b <= 0xF4) {
                const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
                const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
                if (!continuation(p + 1, low, high) || !continuation(p + 2) || !continuation(p + 3))
                    return false;
                p += 4;
            } else {
                return false;
            }
        }
        return true;
    }

    // Points into the caller's bytes, which must outlive the scanner; the strings handed out are
    // copies.
    const char* at_;
    const char* end_;
    bool ok_ = true;
};

} // namespace

std::optional<MatchSummary> card(std::string_view text)
{
    Scanner in(text);
    MatchSummary s;
    in.expect('[');
    s.uid = in.optionalText();
    in.expect(',');
    s.ourTeamName = in.text();
    in.expect(',');
    s.opponentName = in.text();
    in.expect(',');
    in.expect('[');
    const qint64 julianDay = in.integer();
    in.expect(',');
    const qint64 micros = in.integer();
    in.expect(',');
    const bool utc = in.boolean();
    in.expect(']');
    in.expect(',');
    in.expect('[');
    // A trailing comma is refused: after it the loop body expects another set and meets the
    // bracket instead.
    while (in.ok() && !in.next(']')) {
        if (!s.sets.empty())
            in.expect(',');
        MatchSet set;
        in.expect('[');
        set.setNumber = int(in.integer());
        in.expect(',');
        set.ourScore = int(in.integer());
        in.expect(',');
        set.opponentScore = int(in.integer());
        in.expect(',');
        set.notes = in.optionalText();
        in.expect(']');
        s.sets.push_back(std::move(set));
    }
    in.expect(']');
    in.expect(',');
    s.videoUrl = in.optionalText();
    in.expect(',');
    s.teamId = in.optionalText();
    in.expect(',');
    // On null the field keeps the value it was constructed with.
    if (!in.null())
        s.myTeamIsHome = in.boolean();
    in.expect(',');
    s.eventId = in.optionalText();
    in.expect(',');
    s.isFriendly = in.boolean();
    in.expect(',');
    s.planned = in.boolean();
    in.expect(',');
    in.expect('[');
    while (in.ok() && !in.next(']')) {
        if (!s.unfinishedSets.empty())
            in.expect(',');
        s.unfinishedSets.push_back(int(in.integer()));
    }
    in.expect(']');
    in.expect(']');
    if (!in.atEnd())
        return std::nullopt;
    const QDate day = QDate::fromJulianDay(julianDay);
    // Keeps the time within one day, 86,400,000,000 microseconds, so the hour below is at most 23.
    if (!day.isValid() || micros < 0 || micros >= 86400000000LL)
        return std::nullopt;
    // Each unit is divided out and cut to its range: 49530000250 gives hour 13, minute 825 % 60 =
    // 45, second 49530 % 60 = 30 and 250 microseconds.
    s.date = DateTime::fromParts(day.year(), day.month(), day.day(), int(micros / 3600000000LL),
        int(micros / 60000000LL % 60), int(micros / 1000000LL % 60), int(micros % 1000000LL), utc);
    return s;
}

std::optional<MatchFigures> figures(std::string_view text)
{
    Scanner in(text);
    MatchFigures out;
    in.expect('[');
    while (in.ok() && !in.next(']')) {
        if (!out.players.empty())
            in.expect(',');
        PlayerFigures p;
        in.expect('[');
        p.id = in.integer();
        in.expect(',');
        p.name = in.text();
        in.expect(',');
        p.number = int(in.integer());
        in.expect(',');
        p.actions = int(in.integer());
        in.expect(',');
        p.points = int(in.integer());
        in.expect(',');
        p.errors = int(in.integer());
        in.expect(',');
        in.expect('[');
        for (size_t skill = 0; skill < p.counts.size(); ++skill) {
            if (skill > 0)
                in.expect(',');
            in.tally(p.counts[skill]);
        }
        in.expect(']');
        in.expect(',');
        in.expect('[');
        // A flag marks the first entry, so the comma rule does not depend on what the container
        // holds.
        for (bool first = true; in.ok() && !in.next(']'); first = false) {
            if (!first)
                in.expect(',');
            in.expect('[');
            const int zone = int(in.integer());
            in.expect(',');
            // A zone given twice keeps its last tally, as the full decoder does.
            in.tally(p.zoneAttacks[zone]);
            in.expect(']');
        }
        in.expect(']');
        in.expect(',');
        p.setsOnCourt = int(in.integer());
        in.expect(',');
        p.ralliesOnCourt = int(in.integer());
        in.expect(']');
        out.players.push_back(std::move(p));
    }
    in.expect(']');
    // Also refuses a complete array followed by anything, even a single space.
    if (!in.atEnd())
        return std::nullopt;
    return out;
}

} // namespace KeptTextScanner
