/*
 * Computes a player's BMI from numbers or typed texts, sorts it into a band and gives the label
 * and colour of that band. bmi() may return nothing, while band() and bmiText() take a plain
 * number, so callers unwrap the result first.
 */
#include "logic/roster/BodyFigures.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"

#include <cmath>

std::optional<double> BodyFigures::bmi(const std::optional<double>& weightKg, const std::optional<double>& heightM)
{
    // Written as a negation so that a height that is not a number is refused along with zero and
    // negative ones. 70 kg at 1.75 m gives 70 / 3.0625, about 22.86.
    if (!weightKg || !heightM || !(*heightM > 0))
        return std::nullopt;
    return *weightKg / (*heightM * *heightM);
}

std::optional<double> BodyFigures::bmiOfTexts(const QString& weightText, const QString& heightText)
{
    return bmi(numbers::parseDecimal(weightText), numbers::parseDecimal(heightText));
}

BmiBand BodyFigures::band(double bmi)
{
    // The tests run upwards, so each one relies on the earlier ones having failed: 25 fails the
    // second test, passes the third and is overweight.
    if (bmi < 18.5)
        return BmiBand::underweight;
    if (bmi < 25)
        return BmiBand::normal;
    if (bmi < 30)
        return BmiBand::overweight;
    if (bmi < 35)
        return BmiBand::obese1;
    if (bmi < 40)
        return BmiBand::obese2;
    return BmiBand::obese3;
}

QString BodyFigures::label(const AppLocalizations& t, BmiBand band)
{
    switch (band) {
    case BmiBand::underweight:
        return t.teamBmiUnder();
    case BmiBand::normal:
        return t.teamBmiNormal();
    case BmiBand::overweight:
        return t.teamBmiOver();
    case BmiBand::obese1:
        return t.teamBmiObese1();
    case BmiBand::obese2:
        return t.teamBmiObese2();
    case BmiBand::obese3:
        return t.teamBmiObese3();
    }
    return t.teamBmiObese3();
}

// fromRgb() ignores the alpha byte, so these colours are opaque.
QColor BodyFigures::color(BmiBand band)
{
    switch (band) {
    case BmiBand::underweight:
        return QColor::fromRgb(0xFFFFA000);
    case BmiBand::normal:
        return QColor::fromRgb(0xFF43A047);
    case BmiBand::overweight:
        return QColor::fromRgb(0xFFFB8C00);
    case BmiBand::obese1:
        return QColor::fromRgb(0xFFF4511E);
    case BmiBand::obese2:
        return QColor::fromRgb(0xFFD32F2F);
    case BmiBand::obese3:
        return QColor::fromRgb(0xFFB71C1C);
    }
    return QColor::fromRgb(0xFFB71C1C);
}

QString BodyFigures::bmiText(double bmi)
{
    return numbers::formatFixed(bmi, 1);
}

QString BodyFigures::jumpText(double jumpCm)
{
    // trunc() cuts towards zero, so 312.9 gives "312 cm".
    return QString::number(static_cast<qint64>(std::trunc(jumpCm))) + QStringLiteral(" cm");
}
