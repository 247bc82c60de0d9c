/*
 * Builds proposals from server rows, maps status names to the enum and back, and works out whether
 * a pending proposal has expired. Expiry is computed on each call and not written into the status
 * field, so code that cares about age must ask effectiveStatus.
 */
#include "logic/collab/TeamProposal.h"

#include "core/Clock.h"
#include "logic/collab/CollabRows.h"

namespace {

// The order must match ProposalStatus, since name and parse use the position as the enum's value:
// index 2 is "rejected".
constexpr const char* kNames[] = { "pending", "accepted", "rejected", "obsolete", "withdrawn" };
constexpr qint64 kMicrosPerDay = 86400000000LL;

} // namespace

namespace proposal_status {

QString name(ProposalStatus status)
{
    return QString::fromLatin1(kNames[int(status)]);
}

ProposalStatus parse(const std::optional<QString>& text)
{
    if (text) {
        for (int i = 0; i < int(std::size(kNames)); ++i) {
            if (*text == QLatin1String(kNames[i]))
                return ProposalStatus(i);
        }
    }
    return ProposalStatus::pending;
}

} // namespace proposal_status

ProposalStatus TeamProposal::effectiveStatus() const
{
    if (status != ProposalStatus::pending)
        return status;
    // Division truncates toward zero, so a creation time in the future stays pending.
    const qint64 days = (Clock::nowMicros() - createdAt.toMicrosSinceEpoch()) / kMicrosPerDay;
    // An age of 44 days and 23 hours gives 44 and stays pending; exactly 45 days is obsolete.
    return days >= kObsoleteAfterDays ? ProposalStatus::obsolete : ProposalStatus::pending;
}

TeamProposal TeamProposal::fromRow(const QJsonObject& row)
{
    using namespace collab_rows;
    TeamProposal proposal;
    proposal.id = requiredText(row, "id");
    // This call and the next two only validate; their values are not kept.
    requiredText(row, "team_id");
    optionalText(row, "target_key");
    optionalText(row, "decided_at");
    proposal.authorId = optionalText(row, "author_id");
    proposal.authorName = optionalText(row, "author_name").value_or(QString());
    proposal.target = ProposalTarget::fromJson(toJson(row.value(QStringLiteral("target"))));
    proposal.currentValue = toJson(row.value(QStringLiteral("current_value")));
    proposal.proposedValue = toJson(row.value(QStringLiteral("proposed_value")));
    proposal.note = optionalText(row, "note");
    proposal.status = proposal_status::parse(optionalText(row, "status"));
    proposal.createdAt = requiredTime(row, "created_at");
    proposal.decisionNote = optionalText(row, "decision_note");
    return proposal;
}
