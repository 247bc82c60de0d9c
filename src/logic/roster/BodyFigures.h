#pragma once

#include <QColor>
#include <QString>
#include <optional>

class AppLocalizations;

enum class BmiBand { underweight, normal, overweight, obese1, obese2, obese3 };

// The body figures the roster shows for a player: BMI with its band, and the jump.
class BodyFigures {
public:
    // weight / height², only with both values and a height above 0.
    static std::optional<double> bmi(const std::optional<double>& weightKg, const std::optional<double>& heightM);
    // The same from the texts of a form as typed ("," or "." as separator).
    static std::optional<double> bmiOfTexts(const QString& weightText, const QString& heightText);

    // Lower bounds 18.5, 25, 30, 35, 40 are inclusive; a value that is not a number
    // falls into the last band.
    static BmiBand band(double bmi);
    static QString label(const AppLocalizations& texts, BmiBand band);
    static QColor color(BmiBand band);

    // One decimal with a point in every language.
    static QString bmiText(double bmi);
    // The whole centimetres, the fraction cut off, followed by " cm".
    static QString jumpText(double jumpCm);
};
