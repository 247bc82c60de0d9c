/*
 * Holds the one recorder of the process and forwards records to it. With none installed the
 * forwarders return false, so a caller needs isInstalled() to tell a missing recorder from a copy
 * not kept.
 */
#include "logic/persistence/TrashRecorder.h"

namespace {
std::unique_ptr<TrashRecorder>& installed()
{
    static std::unique_ptr<TrashRecorder> recorder;
    return recorder;
}
} // namespace

void TrashRecorder::install(std::unique_ptr<TrashRecorder> recorder)
{
    installed() = std::move(recorder);
}

bool TrashRecorder::isInstalled() { return installed() != nullptr; }

bool TrashRecorder::event(const ScheduleEvent& e)
{
    return installed() && installed()->recordEvent(e);
}

bool TrashRecorder::sheet(const TrainingSheet& s)
{
    return installed() && installed()->recordSheet(s);
}

bool TrashRecorder::catalogItem(const ExerciseCatalogItem& c)
{
    return installed() && installed()->recordCatalogItem(c);
}
