#pragma once

#include "models/ExerciseCatalogItem.h"
#include "models/ScheduleEvent.h"
#include "models/TrainingSheet.h"

#include <memory>

// Where the calendar and training stores put a copy of a single record before they
// delete it. The trash installs itself here; without it a deletion keeps no copy.
// When a recorder is installed and cannot keep the copy, the deletion does not happen:
// the user was promised the item can be restored.
class TrashRecorder {
public:
    virtual ~TrashRecorder() = default;
    virtual bool recordEvent(const ScheduleEvent& event) = 0;
    virtual bool recordSheet(const TrainingSheet& sheet) = 0;
    virtual bool recordCatalogItem(const ExerciseCatalogItem& item) = 0;

    static void install(std::unique_ptr<TrashRecorder> recorder); // nullptr removes it
    static bool isInstalled();
    static bool event(const ScheduleEvent& event);
    static bool sheet(const TrainingSheet& sheet);
    static bool catalogItem(const ExerciseCatalogItem& item);
};
