/*
 * Builds ids from clock readings or secure random bytes, and hashes text to hex. Ids with a
 * sequence number draw on process-wide counters, so two made in the same microsecond still differ
 * until a reset.
 */
#include "core/Ids.h"

#include "core/Clock.h"
#include "core/Random.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace {

QHash<QChar, qint64>& letterSequences()
{
    static QHash<QChar, qint64> sequences;
    return sequences;
}

qint64& trashSequence()
{
    static qint64 sequence = 0;
    return sequence;
}

} // namespace

QString Ids::newUuidV4()
{
    QByteArray b = Random::secureBytes(16);
    // Keeps the low four bits and sets the version nibble: 0xAB becomes 0x4B.
    b[6] = char((quint8(b[6]) & 0x0F) | 0x40);
    // The top two bits become 10, so 0xFF becomes 0xBF and the digit is 8, 9, a or b.
    b[8] = char((quint8(b[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(b.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20, 12);
}

bool Ids::isUuidV4(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return form.match(text).hasMatch();
}

QString Ids::withLetter(QChar letter)
{
    // A letter not seen yet is inserted with 0, so its first id ends in 0 and its next in 1.
    const qint64 seq = letterSequences()[letter]++;
    return QString(letter) + QString::number(Clock::nowMicros()) + QString::number(seq);
}

QString Ids::millisText() { return QString::number(Clock::nowMillis()); }

QString Ids::trashId() { return QString::number(Clock::nowMicros()) + u'_' + QString::number(trashSequence()++); }

qint64 Ids::microsId() { return Clock::nowMicros(); }

void Ids::resetSequences()
{
    letterSequences().clear();
    trashSequence() = 0;
}

QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}
