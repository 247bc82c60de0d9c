#pragma once

#include <QString>

// Identifiers made from the clock and the secure random source.
class Ids {
public:
    // Version-4 UUID text, 8-4-4-4-12 lower-case hex digits.
    static QString newUuidV4();
    static bool isUuidV4(const QString& text);

    // letter + microseconds since the epoch + a process-wide sequence per letter,
    // the digits run together ("t1731612665123456" "0").
    static QString withLetter(QChar letter);

    // The current time in milliseconds as text.
    static QString millisText();

    // microseconds + "_" + a process-wide sequence number.
    static QString trashId();

    // Integer id from the current time in microseconds.
    static qint64 microsId();

    // Resets the sequence counters (tests only).
    static void resetSequences();
};

// Lower-case hex SHA-1 of the UTF-8 bytes of the text.
QString sha1Hex(const QString& text);
