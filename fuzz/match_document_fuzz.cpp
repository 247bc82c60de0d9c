// The match document reader: stored rows (read straight from their text) and
// documents from outside (capped parse, then the reader), and the match file import.
// What a read accepts must write and read back.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "logic/exports/ImportExportService.h"
#include "logic/persistence/DatabaseManager.h"
#include "models/Match.h"

#include <exception>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    static const bool opened = DatabaseManager::init();
    if (!opened)
        fuzz::broken("the match database cannot be opened");
    const QByteArray text = fuzz::bytes(data, size);
    const MatchImportResult imported = ImportExportService::importBytes(text);
    if (imported.imported > ImportExportService::kMaxMatches || imported.skipped < 0)
        fuzz::broken("a match file import counted beyond its cap or below zero");
    DatabaseManager::deleteAllMatches();

    std::optional<Match> stored;
    try {
        stored = Match::fromJsonText(text);
    } catch (const std::exception&) {
    }
    try {
        const Json document = json::parseLimited(text);
        if (document.is_object())
            (void)Match::fromJson(document);
    } catch (const std::exception&) {
    }

    if (stored) {
        QByteArray written;
        try {
            written = json::dump(stored->toJson()).toUtf8();
        } catch (const JsonFormatError&) {
            return 0;  // refused before it could be stored
        }
        try {
            (void)Match::fromJsonText(written);
        } catch (const std::exception&) {
            fuzz::broken("a match that was read and written cannot be read back");
        }
    }
    return 0;
}
