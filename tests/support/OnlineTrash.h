#pragma once

// The trash as the cloud tests fill it on this device and read it on both sides.
#include "core/Clock.h"
#include "logic/persistence/TrashService.h"
#include "models/ScheduleEvent.h"
#include "support/LocalCloud.h"

#include <QMap>
#include <gtest/gtest.h>
#include <optional>

namespace trashtest {

// A calendar event deleted on this device now, titled by its gym, with `notes` in its item;
// its trash id.
inline QString trashEvent(const QString& gym, const std::optional<QString>& notes = std::nullopt)
{
    ScheduleEvent e;
    e.id = QString::number(Clock::nowMillis()) + gym;
    e.date = Clock::now();
    e.gymName = gym;
    e.notes = notes;
    EXPECT_EQ(TrashService::recordEvent(e), WriteResult::saved);
    for (const TrashEntry& entry : TrashService::rawEntries()) {
        if (entry.title == gym)
            return entry.id;
    }
    ADD_FAILURE() << "no trash entry for " << gym.toStdString();
    return {};
}

// The synced flag of each local entry, by id.
inline QMap<QString, bool> syncedFlags()
{
    QMap<QString, bool> flags;
    for (const TrashEntry& entry : TrashService::rawEntries())
        flags.insert(entry.id, entry.synced);
    return flags;
}

// The titles of the account's items in the online trash (those that did not leave it), sorted,
// joined by commas.
inline QByteArray liveTitles(LocalCloud& cloud, const QString& userId)
{
    return cloud.sql("select coalesce(string_agg(title, ',' order by title), '') from public.trash_items "
                     "where user_id = $1::uuid and left_at is null",
                     {userId.toUtf8()});
}

} // namespace trashtest
