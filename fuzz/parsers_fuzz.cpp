// The date-time, number and time parsers that read stored and typed text.
#include "FuzzSupport.h"

#include "core/DateTime.h"
#include "core/Numbers.h"
#include "logic/actions/VideoTimeText.h"
#include "logic/stats/ManualCountEdit.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));

    if (const auto parsed = DateTime::parse(text)) {
        // The round trip compares values, not text: the input may be spelled differently from what
        // toIso writes, yet both must parse to equal date-times.
        const auto again = DateTime::parse(parsed->toIso());
        if (!again || *again != *parsed)
            fuzz::broken("a date-time does not read back from what it writes");
        // Local and UTC forms meet when records are ordered.
        (void)(*parsed <=> parsed->toUtc());
        (void)(parsed->toLocal() <=> *parsed);
        (void)parsed->toMillisSinceEpoch();
    }

    if (const auto number = numbers::parseDecimal(text)) {
        if (!std::isfinite(*number))
            fuzz::broken("a parsed number is not finite");
        (void)numbers::formatFixed(*number, 2);
    }

    // Text that gives no value skips the check, and zero seconds is accepted.
    if (const auto seconds = VideoTimeText::parse(text); seconds && *seconds < 0)
        fuzz::broken("a video time is negative");
    // An empty result asks for nothing more. Any other text must be accepted by parse, though the
    // seconds it gives are not compared with those of the input.
    const QString typed = VideoTimeText::formatTyped(text);
    if (!typed.isEmpty() && !VideoTimeText::parse(typed))
        fuzz::broken("a video time as the field shows it does not read");

    // Both ends are allowed: 0 and 999 pass, -1 and 1000 are reported.
    if (const auto count = ManualCountEdit::parseCount(text); count && (*count < 0 || *count > 999))
        fuzz::broken("a typed count is out of range");
    return 0;
}
