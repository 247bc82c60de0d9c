#pragma once

#include "FuzzSupport.h"
#include "core/Json.h"
#include "logic/persistence/UnreadableKeeper.h"

#include <exception>

namespace fuzz {

// Feeds one record reader: a single object through fromJson, and a stored list
// through the tolerant reader the stores use. A record that was read must write
// and read back.
template <class T> void readRecords(const QByteArray& text)
{
    Json document;
    try {
        document = json::parseLimited(text);
    } catch (const JsonFormatError&) {
        document = nullptr;
    }
    if (document.is_object()) {
        try {
            const T record = T::fromJson(document);
            const Json written = record.toJson();
            try {
                (void)T::fromJson(written);
            } catch (const std::exception&) {
                broken("a record that was read and written cannot be read back");
            }
        } catch (const std::exception&) {
        }
    }
    (void)UnreadableKeeper::readTolerant<T>(QString::fromUtf8(text), [](const Json& j) { return T::fromJson(j); });
}

} // namespace fuzz
