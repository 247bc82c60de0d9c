/*
 * Supplies the titles and suggested file names for a match's statistics exports, and picks the
 * sets that have something to show. Wherever a set number is optional, its absence stands for the
 * whole match.
 */
#include "logic/exports/StatsExportSource.h"

#include "l10n/AppLocalizations.h"
#include "logic/exports/ExportPicture.h"
#include "logic/stats/StatsEngine.h"

// Keeps the order of setNumbers; the result is empty when no listed set has actions.
std::vector<int> StatsExportSource::setsWithActions() const
{
    std::vector<int> out;
    for (int n : setNumbers) {
        if (StatsEngine::setHasActions(match.players, n))
            out.push_back(n);
    }
    return out;
}

QString StatsExportSource::matchTitle() const
{
    return title.value_or(match.ourTeamName + QStringLiteral(" vs ") + match.opponentName);
}

QString StatsExportSource::scopeLabel(std::optional<int> set, const AppLocalizations& texts)
{
    return set ? texts.statsSetN(*set) : texts.statsTotalMatch();
}

// Set 2 of Rossi against Blu gives "VolleyKELM_Rossi_Blu_Set2"; the extras suffix goes last.
QString StatsExportSource::imageFileName(std::optional<int> set, bool withExtras, const AppLocalizations& texts) const
{
    // The teams' names even when the table has a title of its own.
    QString name = QStringLiteral("VolleyKELM_") + match.ourTeamName + QLatin1Char('_') + match.opponentName
        + QLatin1Char('_') + (set ? QStringLiteral("Set") + QString::number(*set) : texts.statsFileTotal());
    if (withExtras)
        name += QLatin1Char('_') + texts.statsFileData();
    return name;
}

QString StatsExportSource::imageTitle(std::optional<int> set, const AppLocalizations& texts) const
{
    return matchTitle() + QStringLiteral(" — ") + scopeLabel(set, texts);
}

QString StatsExportSource::pdfFileName(const AppLocalizations& texts) const
{
    // The extension is added after cleaning, which would otherwise turn its dot into "_".
    return ExportFileName::clean(QStringLiteral("VolleyKELM_") + match.ourTeamName + QLatin1Char('_')
               + match.opponentName + QLatin1Char('_') + texts.statsFileComplete())
        + QStringLiteral(".pdf");
}
