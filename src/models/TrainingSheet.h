#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "core/RecordEnums.h"
#include "models/SheetBlock.h"

#include <QList>
#include <QString>
#include <optional>

// A training plan: a team session or an individual programme for one player.
struct TrainingSheet {
    QString id; // never empty once stored: the training store gives a missing id a new one
    SheetType type = SheetType::session;
    QString title;
    std::optional<DateTime> date;
    std::optional<int> totalDurationMin;
    std::optional<QString> objective;
    std::optional<QString> playerId;
    QList<SheetBlock> blocks;
    std::optional<QString> teamId;

    // Throws JsonFormatError when a present key has the wrong type; a date text that
    // does not parse reads as no date.
    static TrainingSheet fromJson(const Json& obj);
    Json toJson() const;
    TrainingSheet withTeam(const std::optional<QString>& teamId) const;

    bool operator==(const TrainingSheet&) const = default;
};
