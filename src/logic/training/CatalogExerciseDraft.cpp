/*
 * Carries an exercise between its stored form and the text fields of a form. The static from turns
 * numbers and absent values into text, with an empty string for none, and build goes the other
 * way. build checks the name, then the numbers, then the video link, and stops at the first
 * message; the item is filled only after all of them pass.
 */
#include "logic/training/CatalogExerciseDraft.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "logic/training/ExerciseFormCheck.h"
#include "models/TrainingFields.h"


namespace {

// Blank and absent are the same to the store: "  " gives none, " mat " gives "mat".
std::optional<QString> blankToNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A whole number of a field that passed its check.
std::optional<int> storedWhole(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text fails toInt and becomes none, so a field left blank is stored as no value rather
    // than 0.
    return ok ? std::optional<int>(value) : std::nullopt;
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
    // Load is a decimal, so it goes through the form check's own formatter instead of the
    // whole-number lambda.
    d.load = item.load ? ExerciseFormCheck::loadText(*item.load) : QString();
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

std::variant<ExerciseCatalogItem, QString> CatalogExerciseDraft::build(const AppLocalizations& t, const QString& id) const
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return t.trainNameRequired();
    // The same checks, in the same order, as the exercise form of a sheet.
    using Number = ExerciseFormCheck::Number;
    // Pointers to the draft's own fields, so nothing is copied; their order decides which message
    // is shown when several fields are wrong.
    const std::pair<Number, const QString*> numbers[] = {
        { Number::duration, &durationSec },
        { Number::sets, &sets },
        { Number::reps, &reps },
        { Number::load, &load },
        { Number::rest, &rest },
        { Number::rpe, &rpe },
    };
    for (const auto& [number, text] : numbers) {
        const auto message = ExerciseFormCheck::validateNumber(
            *text, ExerciseFormCheck::labelOf(t, number), ExerciseFormCheck::rangeOf(number), t);
        if (message)
            return *message;
    }
    // A blank link is accepted and stored as none; only typed text that cannot be normalized stops
    // the save, and the normalized form is what gets stored.
    const std::optional<QString> link = blankToNone(videoUrl);
    std::optional<QString> normalLink;
    if (link) {
        normalLink = TrainingFields::normalizeVideoUrl(link);
        if (!normalLink)
            return t.trainVideoLinkInvalid();
    }

    ExerciseCatalogItem item;
    item.id = id;
    // The trimmed name is stored, so spaces typed around it do not reach the catalog.
    item.name = trimmedName;
    item.category = category;
    item.description = blankToNone(description);
    item.material = blankToNone(material);
    item.note = blankToNone(note);
    item.durationSec = storedWhole(durationSec);
    item.sets = storedWhole(sets);
    item.reps = storedWhole(reps);
    item.load = numbers::parseDecimal(load);
    item.rest = storedWhole(rest);
    item.rpe = storedWhole(rpe);
    item.videoUrl = normalLink;
    item.musclesPrimary = musclesPrimary;
    item.musclesSecondary = musclesSecondary;
    item.imagesB64 = photos;
    return item;
}

// Kilobytes are rounded to whole numbers and megabytes to one decimal. Just under the limit,
// 1,048,575 bytes gives "1024 KB"; one byte more gives "1.0 MB".
QString CatalogExerciseDraft::sizeText(qsizetype bytes)
{
    constexpr qsizetype kMiB = 1024 * 1024;
    if (bytes < kMiB)
        return QString::number(qRound64(double(bytes) / 1024.0)) + QStringLiteral(" KB");
    return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
}
