/*
 * Gives each rating its fixed colour through one switch, which arrow reuses for rated shots.
 */
#include "logic/court/RatingColors.h"

QColor RatingColors::of(Evaluation evaluation)
{
    switch (evaluation) {
    case Evaluation::perfect: return QColor(0x2E, 0x7D, 0x32);
    case Evaluation::plus: return QColor(0x66, 0xBB, 0x6A);
    case Evaluation::neutral: return QColor(0x42, 0xA5, 0xF5);
    case Evaluation::slash: return QColor(0x9E, 0x9E, 0x9E);
    case Evaluation::minus: return QColor(0xFF, 0xA7, 0x26);
    case Evaluation::error: return QColor(0xC6, 0x28, 0x28);
    }
    // Reached only by a value that no case handles; it matches the blue of an unrated arrow.
    return QColor(0x15, 0x65, 0xC0);
}

QColor RatingColors::arrow(std::optional<Evaluation> evaluation)
{
    return evaluation ? of(*evaluation) : QColor(0x15, 0x65, 0xC0);
}
