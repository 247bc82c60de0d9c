#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"

#include <QSet>
#include <QString>

// Whether the guided tour was seen and which hint cards were dismissed; unguarded.
class OnboardingService {
public:
    static bool tourSeen();
    static WriteResult markTourSeen();

    static QSet<QString> dismissedHints();
    static WriteResult dismissHint(const QString& id); // stored as a sorted list
    static WriteResult resetHints(); // every hint card shows again

    // The backup's block {"tourSeen", "hintsDismissed"}.
    static Json toJson();
    // Applies a block: it can set the tour seen and add dismissed hints, never undo either.
    static WriteResult fromJson(const Json& block);
};
