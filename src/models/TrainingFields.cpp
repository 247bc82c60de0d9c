/*
 * Holds the phase and muscle words used in training records and cleans up single stored values.
 * The readers here drop or skip unusable input instead of throwing, so one bad link, muscle or
 * photo does not cost the record around it. They share no state beyond the constant word lists,
 * and can be called in any order.
 */
#include "models/TrainingFields.h"

#include <QUrl>

const QStringList& TrainingFields::phaseWords()
{
    static const QStringList words {
        QStringLiteral("Riscaldamento"),
        QStringLiteral("Allungamento"),
        QStringLiteral("Tecnico"),
        QStringLiteral("Fisico"),
        QStringLiteral("Tattica"),
        QStringLiteral("Gioco"),
        QStringLiteral("Pesi"),
    };
    return words;
}

const QStringList& TrainingFields::muscleIds()
{
    static const QStringList ids {
        QStringLiteral("chest"),
        QStringLiteral("shoulders"),
        QStringLiteral("back"),
        QStringLiteral("traps"),
        QStringLiteral("lowerBack"),
        QStringLiteral("abs"),
        QStringLiteral("biceps"),
        QStringLiteral("triceps"),
        QStringLiteral("forearms"),
        QStringLiteral("glutes"),
        QStringLiteral("quadriceps"),
        QStringLiteral("hamstrings"),
        QStringLiteral("adductors"),
        QStringLiteral("calves"),
    };
    return ids;
}

std::optional<QString> TrainingFields::normalizePhase(const std::optional<QString>& value)
{
    // The match is exact and case-sensitive; an absent value passes through as absent.
    if (value && *value == QLatin1String("Stretching"))
        return QStringLiteral("Allungamento");
    return value;
}

std::optional<QString> TrainingFields::normalizeVideoUrl(const std::optional<QString>& value)
{
    // An absent value and a blank one both become empty text and are refused by the same test.
    const QString text = value.value_or(QString()).trimmed();
    if (text.isEmpty() || text.size() > 300)
        return std::nullopt;
    // Trimming removed whitespace at the ends only, so this catches it inside the text.
    for (const QChar c : text) {
        if (c.isSpace())
            return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    // A relative text such as "video.mp4" can parse as a valid URL, so validity is not enough: the
    // authority and host tests are what refuse it.
    if (!url.isValid() || url.authority().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // The trimmed input is returned, not the parsed URL written out again, so the user's spelling
    // is kept.
    return text;
}

QStringList TrainingFields::normalizeMuscles(const Json& value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json& item : value) {
        if (!item.is_string())
            continue;
        const QString id = json::toQString(item).trimmed();
        // Words are not checked against muscleIds, so an unknown one is kept. Comparing after
        // trimming makes "abs" and " abs " one entry.
        if (!id.isEmpty() && !out.contains(id))
            out.append(id);
    }
    return out;
}

std::optional<QByteArray> TrainingFields::safeDecodePhoto(const QString& text)
{
    // Must come before toLatin1, which cannot represent every character and would alter the text
    // before decoding.
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    // Without the abort option Qt skips invalid characters and returns whatever is left. With it,
    // a stray line break gives nothing. Empty text decodes to an empty array, not to nothing.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool TrainingFields::isGifBytes(const QByteArray& bytes)
{
    // The prefix covers both signatures, GIF87a and GIF89a; the size test asks for more than those
    // six bytes.
    return bytes.size() > 6 && bytes.startsWith("GIF8");
}
