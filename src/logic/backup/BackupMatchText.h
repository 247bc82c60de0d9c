#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

// One stored match as the backup file holds it, written straight from its stored text.
//
// A stored text is the compact form the match writer gives, which is the file's match
// object but for the indentation and the row's id. Copying it token by token is many
// times faster than decoding the match and encoding it again, and holds nothing but
// the text. Every token is checked on the way: what this copy lets through, an import
// can parse.
class BackupMatchText {
public:
    struct Facts {
        std::optional<QString> teamId;  // the top-level "teamId", as the match reader takes it
    };

    // Appends `text` to `out` as an entry of a list at `depth` levels of the file (two
    // spaces each), its top-level "id" set to `id` (null without one). Nothing, with
    // `out` as it was, when the text is not in a form this copy can vouch for: not one
    // JSON object of valid UTF-8, nested deeper than `maxDepth` levels (the object
    // itself is level 1), a number a reader might not take, a \u escape of a surrogate,
    // an escaped top-level key, no single "id" that is null or an integer, a "teamId"
    // that is not one text or null, or not the lists and texts every match has. The
    // caller then decodes the match and writes it anew.
    static std::optional<Facts> append(std::string_view text, std::optional<qint64> id, int depth, int maxDepth,
                                       QByteArray& out);
};
