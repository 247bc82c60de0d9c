#include "l10n/TrainingLabels.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"

#include <QStringList>

namespace {

// The seconds' unit as the catalog's short rest text writes it ("s", " s", "秒", " sn"),
// so that a duration and a rest on one line read alike.
QString secondsUnit(const AppLocalizations& t)
{
    const QString sample = t.trainRestShort(7);
    const qsizetype at = sample.lastIndexOf(u'7');
    const QString unit = at < 0 ? QString() : sample.mid(at + 1);
    return unit.trimmed().isEmpty() ? QStringLiteral("s") : unit;
}

// The minutes' unit of a language that writes its own word for it, as its duration
// field's label does ("時間(分)", "Süre (dk)"); none for the languages that say "min".
QString ownMinutesUnit(const QString& languageCode)
{
    if (languageCode.startsWith(QLatin1String("ja")))
        return QStringLiteral("\u5206");
    if (languageCode.startsWith(QLatin1String("tr")))
        return QStringLiteral(" dk");
    return QString();
}

// The minutes' unit in the style of the seconds' one: a spaced "min" where the
// seconds are spaced, the language's own where it has one.
QString minutesUnit(const QString& languageCode, const QString& secondsUnit)
{
    const QString own = ownMinutesUnit(languageCode);
    if (!own.isEmpty())
        return own;
    return secondsUnit.startsWith(u' ') ? QStringLiteral(" min") : QStringLiteral("m");
}

} // namespace

QString TrainingLabels::durationText(const AppLocalizations& t, int seconds)
{
    const QString sec = secondsUnit(t);
    if (seconds < 60)
        return QString::number(seconds) + sec;
    const QString min = minutesUnit(t.localeName(), sec);
    const int m = seconds / 60;
    const int s = seconds % 60;
    if (s == 0)
        return QString::number(m) + min;
    // Japanese writes the two parts without a blank ("1分30秒").
    const QString gap = t.localeName().startsWith(QLatin1String("ja")) ? QString() : QStringLiteral(" ");
    return QString::number(m) + min + gap + QString::number(s) + sec;
}

QString TrainingLabels::totalMinutesText(const AppLocalizations& t, int minutes)
{
    // A sheet's total and its exercises' durations write the minutes alike.
    const QString own = ownMinutesUnit(t.localeName());
    return QString::number(minutes) + (own.isEmpty() ? QStringLiteral(" min") : own);
}

QString TrainingLabels::exerciseMeta(
    const AppLocalizations& t, const SheetExercise& e, const QString& sep, const QString& times)
{
    QStringList parts;
    if (e.durationSec)
        parts << durationText(t, *e.durationSec);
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
