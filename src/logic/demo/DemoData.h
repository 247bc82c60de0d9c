#pragma once

#include "models/ExerciseCatalogItem.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "models/TrainingSheet.h"

#include <QList>
#include <vector>

class AppLocalizations;

// The made-up team that guided tours run on. Built anew on every call from the texts
// of the language in effect and dates relative to now; nothing of it is ever stored,
// and callers may change what they get without affecting later calls. The stores
// serve it instead of stored data while demo mode is on.
class DemoData {
public:
    static TeamProfile team();
    static std::vector<Match> matches(); // oldest first
    static QList<ScheduleEvent> events();
    static QList<TrainingSheet> sheets();
    static QList<ExerciseCatalogItem> catalog();
    static TeamPlayer spotlightPlayer(); // the captain, shown by the player statistics tour

    // The same, in the language of the given catalog.
    static TeamProfile team(const AppLocalizations& texts);
    static std::vector<Match> matches(const AppLocalizations& texts);
    static QList<ScheduleEvent> events(const AppLocalizations& texts);
    static QList<TrainingSheet> sheets(const AppLocalizations& texts);
    static QList<ExerciseCatalogItem> catalog(const AppLocalizations& texts);

    static QString teamId() { return QStringLiteral("demo-team"); }
};
