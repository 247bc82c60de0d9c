/*
 * Turns each stored change line into text by calling it on the given catalog, in order.
 */
#include "logic/settings/VersionLog.h"

#include "l10n/AppLocalizations.h"

QStringList VersionLog::changesFor(const AppLocalizations& texts) const
{
    QStringList lines;
    lines.reserve(qsizetype(changes_.size()));
    for (ChangeLine line : changes_)
        lines << (texts.*line)();
    return lines;
}
