/*
 * Turns the table's ratios, counts and names into the text a cell shows, and picks the ink of a
 * ratio from its finished text, so a minus sign and red go together.
 */
#include "logic/stats/StatsFormat.h"

#include "core/Numbers.h"

#include <QRegularExpression>

QString StatsFormat::percentText(double ratio)
{
    return numbers::formatFixed(ratio * 100.0, 1) + u'%';
}

QRgb StatsFormat::percentColor(double ratio)
{
    return percentText(ratio).startsWith(u'-') ? kNegativeColor : kPercentColor;
}

QString StatsFormat::countText(int count)
{
    return count == 0 ? QStringLiteral("-") : QString::number(count);
}

QString StatsFormat::initials(const QString& name)
{
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(kSpaces, Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        // A whole code point, so a name starting with a character outside the BMP keeps it.
        const QString& word = words[i];
        // A surrogate pair fills two QChars; taking one would leave half a character as the
        // initial.
        const int length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        out += word.left(length).toUpper();
    }
    return out;
}
