/*
 * Maps a rating to a fixed opaque colour with a stateless switch; a value outside the enumerators
 * falls through to the same grey as slash, so callers get a valid colour either way.
 */
#include "logic/players/PlayerRatingColors.h"

QColor PlayerRatingColors::of(Evaluation rating)
{
    switch (rating) {
    case Evaluation::perfect:
        return QColor::fromRgb(0xFF43A047);
    case Evaluation::plus:
        return QColor::fromRgb(0xFF8BC34A);
    case Evaluation::neutral:
        return QColor::fromRgb(0xFF64B5F6);
    case Evaluation::slash:
        return QColor::fromRgb(0xFF9E9E9E);
    case Evaluation::minus:
        return QColor::fromRgb(0xFFFFC107);
    case Evaluation::error:
        return QColor::fromRgb(0xFFE53935);
    }
    return QColor::fromRgb(0xFF9E9E9E);
}
