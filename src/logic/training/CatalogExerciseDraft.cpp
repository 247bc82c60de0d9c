#include "logic/training/CatalogExerciseDraft.h"

#include "l10n/AppLocalizations.h"
#include "models/TrainingFields.h"

#include <QLocale>
#include <cmath>

namespace {

std::optional<QString> blankToNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Digits beyond what an int holds still read as a number, so that they are told
// apart as out of range rather than as not a number.
std::optional<qint64> wholeOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<int> storedWhole(const QString& text)
{
    const std::optional<qint64> value = wholeOf(text);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

std::optional<double> decimalOf(const QString& text)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

CatalogExerciseDraft CatalogExerciseDraft::from(const ExerciseCatalogItem& item)
{
    auto number = [](const std::optional<int>& value) { return value ? QString::number(*value) : QString(); };
    CatalogExerciseDraft d;
    d.name = item.name;
    d.category = item.category;
    d.durationSec = number(item.durationSec);
    d.sets = number(item.sets);
    d.reps = number(item.reps);
    d.load = item.load ? loadText(*item.load) : QString();
    d.rest = number(item.rest);
    d.rpe = number(item.rpe);
    d.material = item.material.value_or(QString());
    d.description = item.description.value_or(QString());
    d.note = item.note.value_or(QString());
    d.videoUrl = item.videoUrl.value_or(QString());
    d.musclesPrimary = item.musclesPrimary;
    d.musclesSecondary = item.musclesSecondary;
    d.photos = item.imagesB64;
    return d;
}

std::optional<QString> CatalogExerciseDraft::checkNumber(
    const AppLocalizations& t, const QString& text, const QString& label, int min, int max, bool decimal)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    std::optional<double> value;
    if (decimal)
        value = decimalOf(text);
    else if (const std::optional<qint64> whole = wholeOf(text))
        value = double(*whole);
    if (!value)
        return t.trainValidNumber(label);
    if (*value < min || *value > max)
        return t.trainValidRange(label, QString::number(min), QString::number(max));
    return std::nullopt;
}

std::variant<ExerciseCatalogItem, QString> CatalogExerciseDraft::build(const AppLocalizations& t, const QString& id) const
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return t.trainNameRequired();
    struct Check {
        const QString& text;
        QString label;
        int min;
        int max;
        bool decimal;
    };
    const Check checks[] = {
        { durationSec, t.trainValLabelDuration(), 1, 86400, false },
        { sets, t.trainFieldSets(), 1, 99, false },
        { reps, t.trainFieldReps(), 1, 999, false },
        { load, t.trainValLabelLoad(), 0, 500, true },
        { rest, t.trainValLabelRest(), 0, 3600, false },
        { rpe, QStringLiteral("RPE"), 1, 10, false },
    };
    for (const Check& c : checks)
        if (const auto message = checkNumber(t, c.text, c.label, c.min, c.max, c.decimal))
            return *message;
    const std::optional<QString> link = blankToNone(videoUrl);
    std::optional<QString> normalLink;
    if (link) {
        normalLink = TrainingFields::normalizeVideoUrl(link);
        if (!normalLink)
            return t.trainVideoLinkInvalid();
    }

    ExerciseCatalogItem item;
    item.id = id;
    item.name = trimmedName;
    item.category = category;
    item.description = blankToNone(description);
    item.material = blankToNone(material);
    item.note = blankToNone(note);
    item.durationSec = storedWhole(durationSec);
    item.sets = storedWhole(sets);
    item.reps = storedWhole(reps);
    item.load = load.trimmed().isEmpty() ? std::nullopt : decimalOf(load);
    item.rest = storedWhole(rest);
    item.rpe = storedWhole(rpe);
    item.videoUrl = normalLink;
    item.musclesPrimary = musclesPrimary;
    item.musclesSecondary = musclesSecondary;
    item.imagesB64 = photos;
    return item;
}

QString CatalogExerciseDraft::sizeText(qsizetype bytes)
{
    constexpr qsizetype kMiB = 1024 * 1024;
    if (bytes < kMiB)
        return QString::number(qRound64(double(bytes) / 1024.0)) + QStringLiteral(" KB");
    return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
}

QString CatalogExerciseDraft::loadText(double load)
{
    if (load == std::trunc(load) && std::abs(load) < 1e15)
        return QString::number(qint64(load));
    return QString::number(load, 'g', QLocale::FloatingPointShortest);
}
