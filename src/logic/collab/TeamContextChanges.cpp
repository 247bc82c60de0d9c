/*
 * Creates the single shared announcer when it is first asked for.
 */
#include "logic/collab/TeamContextChanges.h"

TeamContextChanges& TeamContextChanges::instance()
{
    static TeamContextChanges changes;
    return changes;
}
