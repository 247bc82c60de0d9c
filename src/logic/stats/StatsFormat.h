#pragma once

#include <QRgb>
#include <QString>

// How the statistics table writes counts, ratios and names. The exports reuse these
// rules, so a figure reads the same on screen, in the image, the PDF and the workbook.
class StatsFormat {
public:
    static constexpr QRgb kNegativeColor = 0xFFD32F2F;
    static constexpr QRgb kPercentColor = 0xFF37474F;
    static constexpr QRgb kZeroColor = 0xFFE0E0E0;
    static constexpr QRgb kCountColor = 0xFF455A64;

    // 100 x the ratio with exactly one decimal (ties away from zero), then "%":
    // 0.354 -> "35.4%", -0.1 -> "-10.0%", 0 -> "0.0%". A ratio that rounds to zero
    // is "0.0%", never "-0.0%".
    static QString percentText(double ratio);
    // Red for a ratio whose text is negative, the normal ink otherwise, so "0.0%"
    // is never red.
    static QRgb percentColor(double ratio);

    // A count as a cell shows it: "-" for 0, else the whole number.
    static QString countText(int count);

    // The initials of the narrowed name column: the first character of the first
    // two words, in upper case ("maria de la cruz" -> "MD"); empty for a blank name.
    static QString initials(const QString& name);
};
