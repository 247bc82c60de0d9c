#include "l10n/TrainingLabels.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"

#include <QStringList>

QString TrainingLabels::exerciseMeta(
    const AppLocalizations& t, const SheetExercise& e, const QString& sep, const QString& times)
{
    QStringList parts;
    if (const auto duration = e.durationLabel())
        parts << *duration;
    if (e.sets || e.reps) {
        const QString sets = e.sets ? QString::number(*e.sets) : QStringLiteral("-");
        const QString reps = e.reps ? QString::number(*e.reps) : QStringLiteral("-");
        parts << sets + times + reps;
    }
    if (const auto load = e.loadLabel())
        parts << *load;
    if (e.rest)
        parts << t.trainRestShort(*e.rest);
    if (e.rpe)
        parts << QStringLiteral("RPE ") + QString::number(*e.rpe);
    return parts.join(sep);
}

QString TrainingLabels::trainingPhase(const AppLocalizations& t, const QString& phase)
{
    return DomainLabels::trainingPhase(t, phase);
}

QString TrainingLabels::sheetTypeLabel(const AppLocalizations& t, SheetType type)
{
    return type == SheetType::individual ? t.trainSheetTypeIndividual() : t.trainSheetTypeSession();
}
