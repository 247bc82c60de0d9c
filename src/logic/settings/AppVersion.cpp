/*
 * Takes the version from the newest release note, keeping no copy.
 */
#include "logic/settings/AppVersion.h"

#include "logic/settings/AppChangelog.h"

QString AppVersion::current()
{
    return AppChangelog::current().version();
}
