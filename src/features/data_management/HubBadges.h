#pragma once

#include <QColor>
#include <QString>

class AppLocalizations;
class QLabel;
class QWidget;
struct TeamPlayer;

// The small labels the data hub's player rows are made of.
class HubBadges {
public:
    // A fully rounded label: the text in `color` on the same colour at 10 %.
    static QLabel* pill(const QString& text, const QColor& color, QWidget* parent);
    // A role word's label in its colour (any other word shown as it is, blue-grey).
    static QLabel* roleChip(const AppLocalizations& t, const QString& roleWord, QWidget* parent);
    // The player's role chips in a wrapping row; nullptr without roles.
    static QWidget* roleRow(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent);
    // The body-mass index with one decimal over its category; nullptr when the
    // player has none.
    static QWidget* bmiChip(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent);
    // The jump in whole centimetres (cut, not rounded) over "jump"; nullptr without one.
    static QWidget* jumpChip(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent);
    // A square with the shirt number.
    static QLabel* numberBadge(int number, QWidget* parent);
    // A full-width white card with a grey centred text: a section's empty state.
    static QWidget* emptyCard(const QString& text, QWidget* parent);
    // A white rounded card, the ground of rows.
    static QWidget* card(QWidget* parent, const QString& objectName);

    static QString bmiText(double index); // "24.7"
    static QString bmiLabel(const AppLocalizations& t, double index);
    static QString jumpText(double centimetres); // "58 cm"
};
