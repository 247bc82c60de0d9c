/*
 * Turns the texts of the exercise form into a SheetExercise and fills the form back from a stored
 * or catalog exercise. collect() checks everything first and converts afterwards, so the
 * conversions can treat a missing value as an empty field. Both inputOf() overloads go the other
 * way and differ in how they write the load. The functions of ExerciseFormCheck keep no state; the
 * catalog link is the one part that changes in place.
 */
#include "logic/training/ExerciseFormCheck.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "models/TrainingFields.h"

#include <QLocale>
#include <cmath>

namespace {

// The order decides which error the user sees when several numbers are wrong: bad sets are
// reported before a bad load.
constexpr ExerciseFormCheck::Number kOrder[] = { ExerciseFormCheck::Number::duration, ExerciseFormCheck::Number::sets,
    ExerciseFormCheck::Number::reps, ExerciseFormCheck::Number::load, ExerciseFormCheck::Number::rest,
    ExerciseFormCheck::Number::rpe };

const QString& textOf(const ExerciseFormInput& input, ExerciseFormCheck::Number number)
{
    switch (number) {
    case ExerciseFormCheck::Number::duration: return input.duration;
    case ExerciseFormCheck::Number::sets: return input.sets;
    case ExerciseFormCheck::Number::reps: return input.reps;
    case ExerciseFormCheck::Number::load: return input.load;
    case ExerciseFormCheck::Number::rest: return input.rest;
    case ExerciseFormCheck::Number::rpe: return input.rpe;
    }
    return input.duration;
}

// An unreadable text also gives no value, so collect() calls this after validateNumber() has let
// through just empty texts and numbers within range. The largest limit for whole numbers, 86400,
// fits an int.
std::optional<int> wholeOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString wholeText(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

bool ExerciseCatalogLink::nameChanged(const QString& name, bool noticeShown)
{
    // Nothing to drop and no notice to hide, so the state stays untouched.
    if (!added && !noticeShown && !catalogId)
        return false;
    added = false;
    // The typed name is trimmed like linkedName, so a trailing space keeps the link, while a
    // change of case drops it. Once catalogId is reset, typing the old name again does not bring
    // it back.
    if (name.trimmed() != linkedName)
        catalogId.reset();
    return true;
}

ExerciseFormCheck::Range ExerciseFormCheck::rangeOf(Number number)
{
    switch (number) {
    case Number::duration: return { 1, 86400, false };
    case Number::sets: return { 1, 99, false };
    case Number::reps: return { 1, 999, false };
    case Number::load: return { 0, 500, true };
    case Number::rest: return { 0, 3600, false };
    case Number::rpe: return { 1, 10, false };
    }
    return {};
}

QString ExerciseFormCheck::labelOf(const AppLocalizations& t, Number number)
{
    switch (number) {
    case Number::duration: return t.trainValLabelDuration();
    case Number::sets: return t.trainFieldSets();
    case Number::reps: return t.trainFieldReps();
    case Number::load: return t.trainValLabelLoad();
    case Number::rest: return t.trainValLabelRest();
    case Number::rpe: return QStringLiteral("RPE");
    }
    return {};
}

// Returns the error text, or nothing when the text is acceptable. The label is passed in because
// it becomes part of the message.
std::optional<QString> ExerciseFormCheck::validateNumber(
    const QString& text, const QString& label, const Range& range, const AppLocalizations& t)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    double value = 0;
    if (range.decimal) {
        const std::optional<double> parsed = numbers::parseDecimal(trimmed);
        if (!parsed)
            return t.trainValidNumber(label);
        value = *parsed;
    } else {
        // Wider than the fields' int, so a long row of digits is out of range, not unreadable.
        bool ok = false;
        // Whole-number fields refuse a fraction here: "2.5" sets is not a number, although "2.5"
        // is a valid load.
        const qlonglong whole = trimmed.toLongLong(&ok);
        if (!ok)
            return t.trainValidNumber(label);
        value = double(whole);
    }
    // Both limits are allowed: for rpe 1 and 10 pass, 0 and 11 give the range message.
    if (value < range.min || value > range.max)
        return t.trainValidRange(label, QString::number(range.min), QString::number(range.max));
    return std::nullopt;
}

ExerciseFormOutcome ExerciseFormCheck::collect(const ExerciseFormInput& input, const AppLocalizations& t)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return { std::nullopt, t.trainNameRequired() };
    for (Number number : kOrder) {
        if (auto error = validateNumber(textOf(input, number), labelOf(t, number), rangeOf(number), t))
            return { std::nullopt, error };
    }
    std::optional<QString> video;
    // A blank link is simply no video; the error is for a text that normalizeVideoUrl() cannot
    // turn into a link. The normalized form is what gets stored.
    if (!input.videoUrl.trimmed().isEmpty()) {
        video = TrainingFields::normalizeVideoUrl(input.videoUrl);
        if (!video)
            return { std::nullopt, t.trainVideoLinkInvalid() };
    }
    // From here nothing can fail any more: every number is either empty or checked, and blank
    // texts become no value instead of an empty string.
    SheetExercise exercise;
    exercise.name = name;
    exercise.durationSec = wholeOf(input.duration);
    exercise.sets = wholeOf(input.sets);
    exercise.reps = wholeOf(input.reps);
    exercise.load = numbers::parseDecimal(input.load);
    exercise.rest = wholeOf(input.rest);
    exercise.rpe = wholeOf(input.rpe);
    exercise.material = trimmedOrNone(input.material);
    exercise.description = trimmedOrNone(input.description);
    exercise.note = trimmedOrNone(input.note);
    exercise.videoUrl = video;
    exercise.musclesPrimary = input.musclesPrimary;
    exercise.musclesSecondary = input.musclesSecondary;
    exercise.catalogId = input.catalogId;
    return { exercise, std::nullopt };
}

ExerciseFormInput ExerciseFormCheck::inputOf(const SheetExercise& e)
{
    ExerciseFormInput input;
    input.name = e.name;
    input.duration = wholeText(e.durationSec);
    input.sets = wholeText(e.sets);
    input.reps = wholeText(e.reps);
    input.load = e.load ? loadTextWithFraction(*e.load) : QString();
    input.rest = wholeText(e.rest);
    input.rpe = wholeText(e.rpe);
    input.material = e.material.value_or(QString());
    input.description = e.description.value_or(QString());
    input.note = e.note.value_or(QString());
    input.videoUrl = e.videoUrl.value_or(QString());
    input.musclesPrimary = e.musclesPrimary;
    input.musclesSecondary = e.musclesSecondary;
    input.catalogId = e.catalogId;
    return input;
}

ExerciseFormInput ExerciseFormCheck::inputOf(const ExerciseCatalogItem& item)
{
    ExerciseFormInput input = inputOf(item.toSheetExercise());
    const std::optional<double> load = item.toSheetExercise().load;
    // The other overload has written the load as "20.0"; it is replaced with the catalog's "20".
    input.load = load ? loadText(*load) : QString();
    // The link must point to the catalog item itself, whatever id the converted exercise carries.
    input.catalogId = item.id;
    return input;
}

QString ExerciseFormCheck::loadText(double value)
{
    // The cast to qint64 needs a finite value of limited size, so the two outer tests guard it.
    // 20.0 is written as "20"; 22.5 differs from its floor and takes the shortest form that reads
    // back as the same double.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString ExerciseFormCheck::loadTextWithFraction(double value)
{
    const QString text = loadText(value);
    // The same condition as in loadText(): ".0" may be added just where that wrote a plain
    // integer, not behind "22.5" or an exponent.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return text + QStringLiteral(".0");
    return text;
}

bool ExerciseFormCheck::nameTaken(const QString& name, const QList<ExerciseCatalogItem>& catalog)
{
    const QString wanted = name.trimmed().toLower();
    return std::any_of(
        catalog.begin(), catalog.end(), [&wanted](const ExerciseCatalogItem& item) { return item.name.trimmed().toLower() == wanted; });
}
