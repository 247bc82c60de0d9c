#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/GuestTeam.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The registry of guest copies (followed or administered teams of other accounts),
// keyed by local team id. Written only by the cloud services' trusted paths, so it is
// never guarded. It fails closed: an entry that cannot be read keeps its team
// read-only and is written back unchanged, and while the registry text as a whole
// cannot be read every team counts as read-only.
class GuestTeamsService {
public:
    static QSet<QString> ids(); // every guest id, readable or not
    static QSet<QString> readOnlyIds(); // followed copies and entries that cannot be read
    static std::optional<GuestTeam> get(const QString& teamId);
    static QList<GuestTeam> all();
    static bool isReadOnly(const QString& teamId);
    static bool registryReadable();

    // Insert or replace under guest.teamId, then recompute read-only mode.
    static WriteResult add(const GuestTeam& guest);
    // Removes the registry entry only (never the team's data), then recomputes.
    static WriteResult remove(const QString& teamId);

    // The user's way out of an unreadable registry: the text is copied aside (see
    // UnreadableKeeper::keepAside) and the registry starts empty, then read-only mode
    // is recomputed. Nothing changes when the registry is readable or the copy fails.
    static WriteResult setUnreadableAside();
};
