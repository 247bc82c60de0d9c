#pragma once

#include <QString>
#include <optional>

// The text of a moment in a match video as the user types it: digits only, with the
// colons put in by the field itself, read back as whole seconds.
class VideoTimeText {
public:
    // At most this many digits are kept while typing (hh:mm:ss).
    static constexpr int kMaxDigits = 6;

    // What the field shows after an edit: every character but 0-9 dropped, only the
    // last six digits kept, and a colon before the last two and the last four
    // digits ("1230" -> "12:30", "12345" -> "1:23:45").
    static QString formatTyped(const QString& text);

    // Seconds from "ss", "mm:ss" or "hh:mm:ss" (blanks around the text and around
    // each part are ignored; parts have no upper bound, so "1:75" is 135). Nothing
    // for an empty text, a part that is not made of the digits 0-9, any other number
    // of parts, or a total beyond what a video second can hold.
    static std::optional<int> parse(const QString& text);
};
