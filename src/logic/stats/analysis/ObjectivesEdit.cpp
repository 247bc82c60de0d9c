#include "logic/stats/analysis/ObjectivesEdit.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/StoreGuard.h"
#include "models/Match.h"

bool ObjectivesEdit::Outcome::anyNotSaved() const
{
    const auto notSaved = [](const std::optional<WriteResult>& result) {
        return result && *result != WriteResult::saved;
    };
    return notSaved(matchSave) || notSaved(defaultSave);
}

ObjectivesEdit::Outcome ObjectivesEdit::commit(Match& match) const
{
    Outcome outcome;
    const bool wantsDefault = saveAsTeamDefault && !aggregate && match.teamId && !match.teamId->isEmpty();
    if (ReadOnlyMode::active()) {
        // A followed team's copy is never changed, not even in memory.
        if (!aggregate)
            outcome.matchSave = WriteResult::refused;
        if (wantsDefault)
            outcome.defaultSave = WriteResult::refused;
        return outcome;
    }
    match.objectives = values;
    outcome.applied = true;
    if (!aggregate)
        outcome.matchSave = DatabaseManager::saveMatch(match);
    if (wantsDefault) {
        // The preference store has no guard of its own: a tour on demo data must not
        // leave a default behind for a real team.
        outcome.defaultSave = StoreGuard::refusesRecordWrite()
            ? WriteResult::refused
            : MatchObjectivesService::saveTeamDefault(*match.teamId, values);
    }
    return outcome;
}
