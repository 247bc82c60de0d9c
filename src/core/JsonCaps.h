#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A list at the top of a document and the most entries it may hold: the document
// itself when it is a list (`key` empty), or the list under `key` of the top-level
// object. `what` names the entries in the refusal ("more than 2000 exercises").
struct JsonListCap {
    std::string key;
    qint64 maxEntries = 0;
    std::string what;
};

// Caps on a document from outside beyond its size and depth. Every cap is checked
// while the text is read, before the value that crosses it is built, so a document
// that will be refused never costs the time and memory of its whole tree.
struct JsonCaps {
    JsonLimits limits;
    // Values of any kind (objects, lists, texts, numbers, literals) in the whole
    // document; 0 leaves only the byte cap. The tree costs tens of bytes per value
    // whatever its text, so this is what bounds the memory of a dense document.
    qint64 maxValues = 0;
    std::vector<JsonListCap> lists;
};

// Told now and then how far the reading got (0 to 1); answering false stops it.
using JsonProgress = std::function<bool(double done)>;

// The reading was stopped through its JsonProgress.
class JsonReadCancelled : public std::runtime_error {
public:
    JsonReadCancelled() : std::runtime_error("the reading was cancelled") {}
};

namespace json {

// Parses outside input within the caps: JsonFormatError naming the first cap
// crossed or the fault of the text, JsonReadCancelled when `progress` said stop.
Json parseCapped(const QByteArray& utf8, const JsonCaps& caps, const JsonProgress& progress = {});
// Checks the text as parseCapped reads it without building anything: JsonFormatError
// for what parseCapped would refuse.
void checkCapped(const QByteArray& utf8, const JsonCaps& caps);

} // namespace json
