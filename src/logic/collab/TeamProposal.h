#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "logic/collab/ProposalTarget.h"

#include <QJsonObject>
#include <QString>
#include <optional>

enum class ProposalStatus { pending, accepted, rejected, obsolete, withdrawn };

namespace proposal_status {
QString name(ProposalStatus status);
// An unknown or missing name reads as pending.
ProposalStatus parse(const std::optional<QString>& text);
} // namespace proposal_status

// One change proposal as the server keeps it.
struct TeamProposal {
    // A pending proposal this many whole days old counts as no longer valid.
    static constexpr qint64 kObsoleteAfterDays = 45;

    QString id;
    std::optional<QString> authorId;
    QString authorName;
    std::optional<ProposalTarget> target; // nothing when the row's target is not a valid one
    Json currentValue; // null when absent
    Json proposedValue;
    std::optional<QString> note;
    ProposalStatus status = ProposalStatus::pending;
    DateTime createdAt;
    std::optional<QString> decisionNote;

    // The stored status, except that a pending proposal of 45 whole days or more
    // (counted by the device's clock) is obsolete.
    ProposalStatus effectiveStatus() const;

    // Throws JsonFormatError for a row without id or readable creation time, or with a
    // value of the wrong type (team_id text; target_key and decided_at text or null).
    static TeamProposal fromRow(const QJsonObject& row);
};
