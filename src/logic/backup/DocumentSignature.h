#pragma once

#include "core/Json.h"

#include <QString>

// A short fingerprint of a backup document, used to tell whether local data changed
// since the last upload and whether a guest copy was edited: the compact JSON text's
// length in UTF-16 code units, ":", and Jenkins's one-at-a-time hash of those code
// units kept to 30 bits (0 becomes 1).
class DocumentSignature {
public:
    static QString of(const Json& document);
    static QString ofText(const QString& compactText);
};
