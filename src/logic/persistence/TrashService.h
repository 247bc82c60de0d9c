#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"
#include "models/ExerciseCatalogItem.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "models/TrainingSheet.h"
#include "models/TrashEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The local trash: every single deletion of a match, calendar event, training sheet,
// catalog exercise or whole team first keeps a copy here, for the chosen retention
// (7, 15 or 30 days), from where it can be restored. Every item that leaves the trash
// queues an exit record for the cloud copy of the trash (see TrashExits).
//
// Stored in the preference store: the index `trash_index_v1`, one payload per item
// under "trash_item_v1_" + id, the retention `trash_retention_days_v1` and the exit
// queue `trash_exits_v1`.
//
// Recording and restoring are refused in demo mode and while a followed team is
// active (outside a trusted-write scope); managing the trash is never refused.
class TrashService {
public:
    static constexpr int kDefaultRetentionDays = 15;
    static const QString kPayloadPrefix; // "trash_item_v1_"
    static const QString kRetentionKey; // "trash_retention_days_v1"

    static QString payloadKey(const QString& id);

    // Registers the trash with the stores that delete single records (calendar,
    // training) and with the match database. Called once at start-up.
    static void installRecorders();
    static void removeRecorders();

    // Recording. A failed recording reports failed and stores nothing of the item;
    // match and team deletions are then not carried out.
    static WriteResult recordMatch(const Match& match);
    static WriteResult recordEvent(const ScheduleEvent& event);
    static WriteResult recordSheet(const TrainingSheet& sheet);
    static WriteResult recordCatalogItem(const ExerciseCatalogItem& item);
    static WriteResult recordTeam(const TeamProfile& team, const std::vector<Match>& matches,
        const QList<ScheduleEvent>& events, const QList<TrainingSheet>& sheets);

    // Every entry, newest deletion first, after purging the expired ones.
    static QList<TrashEntry> list();
    static QSet<QString> idsOf(TrashKind kind); // after purging
    // The newest entry of the kind whose id is not in `before` (after purging): what
    // a deletion just put into the trash.
    static std::optional<QString> newestIdSince(TrashKind kind, const QSet<QString>& before);

    // Re-creates the item and removes its entry (exit reason "restored"). A match and
    // a team always come back as new items; an event or sheet keeps its id only with
    // `keepId` (the undo); a catalog exercise keeps its id unless another exercise has
    // it. Refused in demo and read-only mode; failed, with the entry left in the
    // trash and nothing re-created, when the entry or payload is missing or
    // unreadable or a store refuses the item.
    static WriteResult restore(const QString& id, bool keepId = false);

    // Removes one entry for good, queuing its exit with the reason.
    static WriteResult remove(const QString& id, const QString& reason = QStringLiteral("deleted"));
    // Removes every entry and every stored payload; gives how many entries there
    // were. With `wipe` no exit is queued and the pending exits are dropped too.
    static int empty(bool wipe = false);
    // The local data wipe: empty(true), reporting whether everything went.
    static WriteResult wipeLocal();

    static int retentionDays();
    // Only 7, 15 and 30 are stored; any other value is refused and changes nothing.
    static WriteResult setRetentionDays(int days);
    // Removes the entries whose deletion plus the current retention is not after now.
    static int purgeExpired();

    // The trash title of an event: the opponent of a match, the title of an "other"
    // entry, the gym of a training or weights session; trimmed.
    static QString eventTitle(const ScheduleEvent& event);

    // Cloud exchange (used by the trash sync).
    static std::vector<Json> pendingExits();
    static WriteResult acknowledgeExit(const QString& localId);
    static QList<TrashEntry> rawEntries(); // as stored: no purge, no sorting
    static Json serverItem(const TrashEntry& entry);
    static std::optional<Json> readPayload(const QString& id); // a stored JSON object, else none
    static WriteResult markSynced(const QString& id);
    // Takes in an item that only the backend holds; nothing changes when the id is
    // already in the index or its exit is still queued here. Ids that are not trash ids
    // ("<digits>_<digits>") are refused.
    static WriteResult addFromServer(const TrashEntry& entry, const Json& payload);
    static WriteResult removeLocalOnly(const QString& id); // no exit record
    static void setSignedInCheck(std::function<bool()> check);

    static bool isTrashId(const QString& id);
};
