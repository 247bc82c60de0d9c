/*
 * Expands marked templates into finished texts in a single pass over the source. compose cuts the
 * template into plain stretches and counting blocks, picks one form per block through
 * PluralChoice, and hands each piece to appendPart, which replaces argument marks. Inserted
 * arguments go straight to the output and are not scanned again, so marks inside them have no
 * effect.
 */
#include "l10n/CatalogTemplate.h"

#include "l10n/PluralChoice.h"

namespace {

// fromRawData wraps the characters without copying them, so the table must outlive the returned
// string and the copies sharing its data.
QString rawString(const CatalogText& text)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.chars), text.size);
}

bool isMark(char16_t c) { return c >= CatalogTemplate::kArgMark && c <= CatalogTemplate::kEndMark; }

// Appends the text between `from` and `to`, inserting the arguments it refers to.
void appendArg(QString& out, const CatalogArg& arg)
{
    if (arg.text)
        out += *arg.text;
    else
        out += QString::number(arg.number);
}

void appendPart(QString& out, QStringView source, qsizetype from, qsizetype to, const CatalogArg* args, qsizetype argCount)
{
    qsizetype i = from;
    while (i < to) {
        if (source[i].unicode() == CatalogTemplate::kArgMark && i + 1 < to) {
            // Plain subtraction from '0', so index 10 is written as ':'. An index without an
            // argument inserts nothing, yet both characters are skipped.
            const qsizetype index = source[i + 1].unicode() - u'0';
            if (index >= 0 && index < argCount)
                appendArg(out, args[index]);
            i += 2;
            continue;
        }
        const qsizetype start = i;
        while (i < to && !isMark(source[i].unicode()))
            ++i;
        if (i == start)  // a stray mark: skip it rather than loop
            ++i;
        else
            out += source.sliced(start, i - start);
    }
}

} // namespace

QString CatalogTemplate::text(const CatalogText& text, const CatalogText& keyName)
{
    return rawString(text.chars ? text : keyName);
}

QString CatalogTemplate::compose(const CatalogText& text, const CatalogText& keyName,
    std::initializer_list<CatalogArg> args, qint64 count, const char16_t* languageCode)
{
    if (!text.chars)
        return rawString(keyName);
    const QStringView source(text.chars, text.size);
    const CatalogArg* argv = args.begin();
    const auto argc = static_cast<qsizetype>(args.size());
    QString out;
    out.reserve(source.size() + 24 * argc);

    qsizetype i = 0;
    while (i < source.size()) {
        if (source[i].unicode() != kPluralMark) {
            qsizetype end = i;
            while (end < source.size() && source[end].unicode() != kPluralMark)
                ++end;
            appendPart(out, source, i, end, argv, argc);
            i = end;
            continue;
        }
        // A counting block: pick the form of the count's category, else the "other" form.
        const auto wanted = static_cast<int>(PluralChoice::categoryOf(count, QStringView(languageCode)));
        const int otherCode = static_cast<int>(PluralCategory::Other);
        qsizetype chosenFrom = -1, chosenTo = -1, otherFrom = -1, otherTo = -1;
        // Skips the mark and the index character, which is not read because the count comes as a
        // parameter. With a block at 0, the first form mark is at 2, its category at 3 and its
        // text starts at 4; a three-letter text ends at 7, where the next mark is read.
        qsizetype j = i + 2;
        while (j < source.size() && source[j].unicode() == kFormMark && j + 1 < source.size()) {
            const int category = source[j + 1].unicode() - u'0';
            const qsizetype from = j + 2;
            qsizetype to = from;
            while (to < source.size() && source[to].unicode() != kFormMark && source[to].unicode() != kEndMark)
                ++to;
            if (category == wanted) {
                chosenFrom = from;
                chosenTo = to;
            }
            if (category == otherCode) {
                otherFrom = from;
                otherTo = to;
            }
            j = to;
        }
        // When the block has no Other form either, both starts stay -1 and nothing is written for
        // it.
        if (chosenFrom < 0) {
            chosenFrom = otherFrom;
            chosenTo = otherTo;
        }
        if (chosenFrom >= 0)
            appendPart(out, source, chosenFrom, chosenTo, argv, argc);
        i = j + 1;  // past kEndMark
    }
    return out;
}

QString CatalogTemplate::languageOf(const QString& localeName)
{
    qsizetype end = 0;
    // A name without a separator is returned whole; zh-Hant-TW gives zh.
    while (end < localeName.size() && localeName[end] != u'-' && localeName[end] != u'_')
        ++end;
    return localeName.left(end);
}
