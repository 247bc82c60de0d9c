/*
 * Keeps one process-wide set of entity ids and signals when it is replaced. Both clear and refresh
 * end in replace, so listeners have one signal to follow. refresh works in two steps, first the
 * team and then its proposals, and touches the set only once a result is known.
 */
#include "logic/collab/ProposalMarkers.h"

#include "logic/collab/TeamContextService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/cloud/SharedTeamService.h"

ProposalMarkers& ProposalMarkers::instance()
{
    static ProposalMarkers markers;
    return markers;
}

void ProposalMarkers::replace(QSet<QString> entities)
{
    instance().entities_ = std::move(entities);
    Q_EMIT instance().changed();
}

void ProposalMarkers::clear()
{
    replace({});
}

void ProposalMarkers::refresh()
{
    TeamContextService::resolve([](std::optional<ActiveTeamContext> context) {
        if (!context) {
            replace({});
            return;
        }
        const std::optional<QString> me = TeamService::uid();
        const bool owner = context->owner;
        TeamProposalService().load(context->onlineTeamId, [owner, me](CollabResult<QList<TeamProposal>> result) {
            if (!result)
                return;
            QSet<QString> marked;
            for (const TeamProposal& proposal : result.value()) {
                // A proposal without a target names no entity that could be marked.
                if (!proposal.target || proposal.effectiveStatus() != ProposalStatus::pending)
                    continue;
                // A follower whose own id is unknown gets no marks, since no proposal can be
                // matched to them.
                if (!owner && (!me || proposal.authorId != me))
                    continue;
                marked.insert(proposal.target->entityId);
            }
            replace(std::move(marked));
        });
    });
}
