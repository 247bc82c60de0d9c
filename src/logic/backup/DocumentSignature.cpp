/*
 * Dumps the document and hashes that text in wrapping unsigned 32-bit arithmetic, so signatures
 * compare only between texts written by the same dump format.
 */
#include "logic/backup/DocumentSignature.h"

QString DocumentSignature::of(const Json& document) { return ofText(json::dump(document)); }

QString DocumentSignature::ofText(const QString& text)
{
    quint32 h = 0;
    for (const QChar unit : text) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    // Empty text ends here with 0 and yields "0:1".
    if (h == 0)
        h = 1;
    return QString::number(text.size()) + u':' + QString::number(h);
}
