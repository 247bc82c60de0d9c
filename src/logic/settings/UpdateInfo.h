#pragma once

#include <QString>
#include <optional>

// The version manifest as read: every value trimmed, the fallbacks already applied.
struct UpdateInfo {
    QString latest;                 // never empty
    QString url;                    // the download page, or the manifest's own address
    QString play;                   // the store page, or the store page setting
    std::optional<QString> note;    // may be empty

    bool operator==(const UpdateInfo&) const = default;
};
