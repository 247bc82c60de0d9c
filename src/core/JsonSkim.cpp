#include "core/JsonSkim.h"

#include "core/Json.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int JsonSkim::hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Files indented for reading are a third blanks, and a hostile one may be nothing
// else, so runs are taken sixteen bytes at a time.
const char* JsonSkim::skipSpace(const char* p, const char* end)
{
    // Between the tokens of a compact text there is no blank at all.
    if (p < end && static_cast<unsigned char>(*p) > ' ')
        return p;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)) != 0xFFFF)
            break;
        p += 16;
    }
#endif
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

JsonSkim::JsonSkim(int maxDepth, qint64 maxValues, qint64 counted)
    : maxDepth_(maxDepth), maxValues_(maxValues), values_(counted)
{
}

void JsonSkim::fault() { throw JsonFormatError("the file is not valid JSON"); }

void JsonSkim::tooMany() const
{
    throw JsonFormatError("the file holds more than " + std::to_string(maxValues_) + " values");
}

void JsonSkim::tooDeep()
{
    nestedTooDeep_ = true;
    throw JsonFormatError("the file is nested deeper than " + std::to_string(maxDepth_) + " levels");
}

void JsonSkim::countValue()
{
    if (++values_ > maxValues_ && maxValues_ > 0)
        tooMany();
}

void JsonSkim::ended() { state_ = objects_.empty() ? State::done : State::afterValue; }

// A scalar counts once it is read whole, as the parser reports it: a broken one is
// a fault before it is a value too many.
void JsonSkim::scalarEnded()
{
    countValue();
    ended();
}

// The plain bytes of a string up to the first that needs a look: its end, an
// escape, a control character or a byte of a multi-byte character.
const char* JsonSkim::stringBytes(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // Signed: control characters and every byte from 0x80 up fall below the blank.
    const __m128i blank = _mm_set1_epi8(' ');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                           _mm_cmplt_epi8(bytes, blank));
        const int mask = _mm_movemask_epi8(marks);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            return p;
        ++p;
    }
    return p;
}

void JsonSkim::startNumber(char c)
{
    numberPhase_ = c == '-' ? 0 : c == '0' ? 1 : 2;
    intDigits_ = 0;
    digitCount_ = 0;
    fractionZeros_ = 0;
    exponent_ = 0;
    exponentNegative_ = false;
    if (numberPhase_ == 2)
        integerDigit(c);
}

void JsonSkim::integerDigit(char c)
{
    ++intDigits_;
    if (digitCount_ < int(sizeof(digits_)) - 1)
        digits_[digitCount_++] = c;
}

void JsonSkim::fractionDigit(char c)
{
    if (digitCount_ == 0 && c == '0')
        ++fractionZeros_;
    else if (digitCount_ < int(sizeof(digits_)) - 1)
        digits_[digitCount_++] = c;
}

// One more byte of a number; false when the byte is past its end (not taken).
bool JsonSkim::numberByte(char c)
{
    switch (numberPhase_) {
    case 0:
        if (c == '0') {
            numberPhase_ = 1;
        } else if (isDigit(c)) {
            numberPhase_ = 2;
            integerDigit(c);
        } else {
            fault();
        }
        return true;
    case 1:
    case 2:
        if (numberPhase_ == 2 && isDigit(c)) {
            integerDigit(c);
            return true;
        }
        if (c == '.')
            numberPhase_ = 3;
        else if (c == 'e' || c == 'E')
            numberPhase_ = 5;
        else
            return false;  // a digit after a leading zero is the next token, which is no JSON
        return true;
    case 3:
    case 4:
        if (isDigit(c)) {
            fractionDigit(c);
            numberPhase_ = 4;
            return true;
        }
        if (numberPhase_ == 3)
            fault();
        if (c == 'e' || c == 'E') {
            numberPhase_ = 5;
            return true;
        }
        return false;
    case 5:
        if (c == '+' || c == '-') {
            exponentNegative_ = c == '-';
            numberPhase_ = 6;
            return true;
        }
        [[fallthrough]];
    case 6:
        if (!isDigit(c))
            fault();
        numberPhase_ = 7;
        [[fallthrough]];
    default:
        if (!isDigit(c))
            return false;
        exponent_ = std::min<qint64>(exponent_ * 10 + (c - '0'), 1'000'000'000);
        return true;
    }
}

bool JsonSkim::numberComplete() const
{
    return numberPhase_ == 1 || numberPhase_ == 2 || numberPhase_ == 4 || numberPhase_ == 7;
}

// The parser refuses a number too large for a double. Its size is 0.ddd times ten to
// the power below: up to 308 it is always finite, past 309 never, and at 309 its
// first digits decide, read the way the parser reads them.
void JsonSkim::checkNumberRange()
{
    if (digitCount_ == 0)
        return;
    const qint64 power = (intDigits_ > 0 ? intDigits_ : -fractionZeros_) + (exponentNegative_ ? -exponent_ : exponent_);
    if (power <= 308)
        return;
    if (power > 309)
        fault();
    digits_[digitCount_] = '\0';
    const std::string text = std::string("0.") + digits_ + "e309";
    if (!std::isfinite(std::strtod(text.c_str(), nullptr)))
        fault();
}

// The structure between the texts, numbers and literals: the bulk of a dense
// document, walked with its state in locals (a byte read through a char pointer
// could otherwise be any member, and each would be read again after it).
const char* JsonSkim::feed(const char* p, const char* end)
{
    State state = state_;
    qint64 values = values_;
    const qint64 maxValues = maxValues_ > 0 ? maxValues_ : std::numeric_limits<qint64>::max();
    auto leave = [&](const char* at) {
        state_ = state;
        values_ = values;
        return at;
    };
    auto afterScalar = [&] { state = objects_.empty() ? State::done : State::afterValue; };
    while (p < end) {
        switch (state) {
        case State::done:
            return leave(p);
        case State::value:
        case State::valueOrClose: {
            p = skipSpace(p, end);
            if (p == end)
                return leave(p);
            const char c = *p;
            if (c == ']' && state == State::valueOrClose) {
                ++p;
                if (objects_.empty() || objects_.back() != '[')
                    fault();
                objects_.pop_back();
                afterScalar();
                break;
            }
            if (c == '{' || c == '[') {
                ++p;
                if (++values > maxValues)
                    tooMany();
                // An empty one needs no place on the stack.
                if (p < end && *p == c + 2 && int(objects_.size()) < maxDepth_) {
                    ++p;
                    afterScalar();
                    break;
                }
                if (int(objects_.size()) >= maxDepth_)
                    tooDeep();
                objects_.push_back(c);
                state = c == '{' ? State::keyOrClose : State::valueOrClose;
                break;
            }
            if (c >= '0' && c <= '9') {
                // A short plain integer, the common number, read whole here.
                const char* q = p + 1;
                while (q < end && q - p < 19 && isDigit(*q))
                    ++q;
                if (q < end && !isDigit(*q) && *q != '.' && *q != 'e' && *q != 'E' && (c != '0' || q == p + 1)) {
                    p = q;
                    if (++values > maxValues)
                        tooMany();
                    afterScalar();
                    break;
                }
            } else if (c == '"') {
                const char* q = stringBytes(p + 1, end);
                if (q < end && *q == '"') {
                    p = q + 1;
                    if (++values > maxValues)
                        tooMany();
                    afterScalar();
                    break;
                }
            }
            state_ = state;
            values_ = values;
            p = scalarStart(p);
            state = state_;
            break;
        }
        case State::key:
        case State::keyOrClose: {
            p = skipSpace(p, end);
            if (p == end)
                return leave(p);
            const char c = *p++;
            if (c == '}' && state == State::keyOrClose) {
                if (objects_.empty() || objects_.back() != '{')
                    fault();
                objects_.pop_back();
                afterScalar();
            } else if (c == '"') {
                const char* q = stringBytes(p, end);
                if (q < end && *q == '"') {
                    p = q + 1;
                    state = State::colon;
                } else {
                    inKey_ = true;
                    state = State::string;
                }
            } else {
                fault();
            }
            break;
        }
        case State::colon:
            p = skipSpace(p, end);
            if (p == end)
                return leave(p);
            if (*p++ != ':')
                fault();
            state = State::value;
            break;
        case State::afterValue: {
            p = skipSpace(p, end);
            if (p == end)
                return leave(p);
            const char c = *p++;
            if (c == ',') {
                state = objects_.back() == '{' ? State::key : State::value;
            } else if (c == ']' || c == '}') {
                if (objects_.back() + 2 != c)
                    fault();
                objects_.pop_back();
                afterScalar();
            } else {
                fault();
            }
            break;
        }
        default:
            state_ = state;
            values_ = values;
            p = inScalar(p, end);
            state = state_;
            values = values_;
            break;
        }
    }
    return leave(p);
}

// The first byte of a text, number or literal that the walk above did not read whole.
const char* JsonSkim::scalarStart(const char* p)
{
    const char c = *p++;
    if (c == '"') {
        inKey_ = false;
        state_ = State::string;
    } else if (c == '-' || isDigit(c)) {
        startNumber(c);
        state_ = State::number;
    } else if (c == 't' || c == 'f' || c == 'n') {
        literal_ = c == 't' ? "rue" : c == 'f' ? "alse" : "ull";
        state_ = State::literal;
    } else {
        fault();
    }
    return p;
}

// Inside a text, number or literal, up to its end or the end of the bytes.
const char* JsonSkim::inScalar(const char* p, const char* end)
{
    while (p < end) {
        switch (state_) {
        case State::string: {
            p = stringBytes(p, end);
            if (p == end)
                return p;
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '"') {
                if (inKey_)
                    state_ = State::colon;
                else
                    scalarEnded();
            } else if (c == '\\') {
                state_ = State::escape;
            } else if (c < 0x20) {
                fault();
            } else if (c >= 0xC2 && c <= 0xDF) {
                utf8Left_ = 1, nextLow_ = 0x80, nextHigh_ = 0xBF;
                state_ = State::utf8;
            } else if (c >= 0xE0 && c <= 0xEF) {
                utf8Left_ = 2;
                nextLow_ = c == 0xE0 ? 0xA0 : 0x80;
                nextHigh_ = c == 0xED ? 0x9F : 0xBF;
                state_ = State::utf8;
            } else if (c >= 0xF0 && c <= 0xF4) {
                utf8Left_ = 3;
                nextLow_ = c == 0xF0 ? 0x90 : 0x80;
                nextHigh_ = c == 0xF4 ? 0x8F : 0xBF;
                state_ = State::utf8;
            } else {
                fault();
            }
            break;
        }
        case State::utf8: {
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c < nextLow_ || c > nextHigh_)
                fault();
            nextLow_ = 0x80;
            nextHigh_ = 0xBF;
            if (--utf8Left_ == 0)
                state_ = State::string;
            break;
        }
        case State::escape: {
            const char c = *p++;
            if (c == 'u') {
                hexLeft_ = 4;
                code_ = 0;
                state_ = State::unicode;
            } else if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
                state_ = State::string;
            } else {
                fault();
            }
            break;
        }
        case State::unicode: {
            const int digit = hexValue(*p++);
            if (digit < 0)
                fault();
            code_ = code_ * 16 + unsigned(digit);
            if (--hexLeft_ > 0)
                break;
            const bool high = code_ >= 0xD800 && code_ <= 0xDBFF;
            const bool low = code_ >= 0xDC00 && code_ <= 0xDFFF;
            // A surrogate stands only in a pair, the high half first.
            if (wantLow_ != low)
                fault();
            wantLow_ = high;
            state_ = high ? State::lowBackslash : State::string;
            break;
        }
        case State::lowBackslash:
            if (*p++ != '\\')
                fault();
            state_ = State::lowU;
            break;
        case State::lowU:
            if (*p++ != 'u')
                fault();
            hexLeft_ = 4;
            code_ = 0;
            state_ = State::unicode;
            break;
        case State::number:
            while (p < end && numberByte(*p))
                ++p;
            if (p == end)
                return p;
            if (!numberComplete())
                fault();
            checkNumberRange();
            scalarEnded();
            break;
        case State::literal:
            if (*p++ != *literal_++)
                fault();
            if (*literal_ == '\0')
                scalarEnded();
            break;
        default:
            return p;
        }
    }
    return p;
}

void JsonSkim::end()
{
    // A number ends with the input, and counts, as the parser reads it.
    if (state_ == State::number && numberComplete()) {
        checkNumberRange();
        scalarEnded();
    }
    if (state_ != State::done)
        fault();
}
