#include "logic/actions/VideoTimeText.h"

#include <QStringList>
#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A part made only of the digits 0-9, without a sign; nothing when it is empty,
// holds anything else or does not fit.
std::optional<qint64> readPart(const QString& part)
{
    const QString digits = part.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return value;
}

} // namespace

QString VideoTimeText::formatTyped(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    if (digits.size() > kMaxDigits)
        digits = digits.right(kMaxDigits);
    const qsizetype n = digits.size();
    QString shown;
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 2 == 0)
            shown.append(u':');
        shown.append(digits.at(i));
    }
    return shown;
}

std::optional<int> VideoTimeText::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList parts = trimmed.split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    static constexpr qint64 kWeights[3] = { 1, 60, 3600 };
    qint64 total = 0;
    // The last part is seconds, the one before minutes, the first of three hours.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto value = readPart(parts.at(i));
        if (!value)
            return std::nullopt;
        total += *value * kWeights[parts.size() - 1 - i];
        if (total > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(total);
}
