/*
 * Picks the catalog text for a message key and passes along just the numbers that text takes.
 */
#include "logic/setup/SetupMessage.h"

QString SetupMessage::text(const AppLocalizations& t) const
{
    switch (key) {
    case SetupMessageKey::needData:
        return t.archSetupErrNeedData();
    case SetupMessageKey::moreSets:
        return t.archSetupErrMoreSets();
    case SetupMessageKey::afterEnd:
        return t.archSetupErrAfterEnd();
    case SetupMessageKey::minScore:
        return t.archSetupErrMinScore(setNumber, targetScore);
    case SetupMessageKey::lead2:
        return t.archSetupErrLead2(setNumber);
    case SetupMessageKey::leadBeyond:
        return t.archSetupErrLeadBeyond(setNumber, targetScore);
    case SetupMessageKey::needNumberAndName:
        return t.archSetupNeedNumberAndName();
    case SetupMessageKey::numberTaken:
        return t.archSetupNumberTaken(shirtNumber);
    }
    // Reached only by a value outside the enumerators, because each of them returns above and the
    // switch has no default.
    return {};
}
