#pragma once

#include "core/DateTime.h"
#include "core/Json.h"

#include <QString>
#include <optional>

// What a trash item is. Stored and exchanged by name.
enum class TrashKind { match, event, sheet, catalog, team };

QString trashKindName(TrashKind kind);
std::optional<TrashKind> trashKindFromName(const QString& name); // any other name -> nothing

// One item in the local trash, as listed in the trash index. The item itself (its
// payload) is stored apart, under the entry's id.
struct TrashEntry {
    QString id;
    TrashKind kind = TrashKind::match;
    QString title;
    // When the item went into the trash. Stored in whole milliseconds; entries made
    // here hold it as UTC, entries taken in from the backend may hold local time.
    DateTime deletedAt;
    std::optional<DateTime> itemDate; // the item's own date (match, event or sheet date)
    int matches = 0; // for a team: what its payload holds
    int events = 0;
    int sheets = 0;
    bool synced = false; // the backend already holds this item

    // Throws JsonFormatError for a missing id or deletion time, an unknown kind or a
    // present key of the wrong type. An item date that is not a date reads as none.
    static TrashEntry fromJson(const Json& obj);
    Json toJson() const;

    // The same entry marked synced or not.
    TrashEntry copyWith(bool synced) const;

    // deletedAt plus `days` days of exactly 24 hours.
    DateTime expiresAt(int days) const;

    bool operator==(const TrashEntry&) const = default;
};
