#pragma once

#include <QtGlobal>
#include <cstdint>
#include <string>

// Checks one JSON value handed over in pieces, the way json::checkCapped checks a
// whole text (syntax, UTF-8 inside strings, depth, number of values, with the same
// messages), while building and keeping nothing: memory stays the same whatever the
// value holds, and the time is one pass over its bytes. A reader that streams a file
// uses it for the parts it only has to check, never to keep.
class JsonSkim {
public:
    // `maxDepth`: containers nested at most that deep; `maxValues`: values of any kind
    // (0: any number), counted on from `counted` so that several values can share one
    // budget. A cap crossed is named as "the file holds more than N values" with N
    // the budget itself.
    JsonSkim(int maxDepth, qint64 maxValues, qint64 counted = 0);

    // Takes bytes from [p, end) and answers where it stopped: `end` while the value
    // goes on, else right after it (a number ends at the byte after it, which is not
    // taken). JsonFormatError on a fault or a cap crossed.
    const char* feed(const char* p, const char* end);
    // The input ended: a number ends the value there; a value still open is a fault.
    void end();
    bool finished() const { return state_ == State::done; }
    // Values counted so far, `counted` included.
    qint64 values() const { return values_; }
    // The fault thrown was a container nested past `maxDepth`.
    bool nestedTooDeep() const { return nestedTooDeep_; }

    // Past the JSON blanks in [p, end), long runs taken many bytes at once.
    static const char* skipSpace(const char* p, const char* end);
    // The value of a hexadecimal digit of a \u escape; -1 for any other byte.
    static int hexValue(char c);

private:
    enum class State : uint8_t {
        value,
        valueOrClose,
        key,
        keyOrClose,
        colon,
        afterValue,
        string,
        escape,
        unicode,
        lowBackslash,
        lowU,
        utf8,
        number,
        literal,
        done,
    };

    [[noreturn]] static void fault();
    [[noreturn]] void tooMany() const;
    [[noreturn]] void tooDeep();
    void countValue();
    void ended();
    const char* scalarStart(const char* p);
    const char* inScalar(const char* p, const char* end);
    void scalarEnded();
    bool numberComplete() const;
    void startNumber(char c);
    void checkNumberRange();
    void integerDigit(char c);
    void fractionDigit(char c);
    const char* stringBytes(const char* p, const char* end);
    bool numberByte(char c);

    int maxDepth_;
    qint64 maxValues_;
    qint64 values_;
    std::string objects_;  // the opening bracket of each open container
    State state_ = State::value;
    bool inKey_ = false;
    // \uXXXX: digits still to come, the code read so far, and whether it must be the
    // low half of a pair.
    int hexLeft_ = 0;
    unsigned code_ = 0;
    bool wantLow_ = false;
    // A multi-byte character: bytes still to come and the range of the next one.
    int utf8Left_ = 0;
    unsigned char nextLow_ = 0x80;
    unsigned char nextHigh_ = 0xBF;
    // Where a number stands: 0 after '-', 1 after a leading 0, 2 in its integer
    // digits, 3 after '.', 4 in its fraction, 5 after 'e', 6 after the exponent's
    // sign, 7 in the exponent.
    int numberPhase_ = 0;
    // What decides whether the number fits a double: its integer digits, its first
    // significant digits, the zeros after the point before the first of them, and
    // its exponent.
    qint64 intDigits_ = 0;
    char digits_[21] = {};
    int digitCount_ = 0;
    qint64 fractionZeros_ = 0;
    qint64 exponent_ = 0;
    bool exponentNegative_ = false;
    const char* literal_ = nullptr;  // the rest of true/false/null still to come
    bool nestedTooDeep_ = false;
};
