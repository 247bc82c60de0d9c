/*
 * Makes the buttons, chips and labels that share one look. Each maker creates the widget under the
 * given parent, sets its behaviour in code and tags it through setLook() with the property that
 * the application's style sheet goes by. Chips and filled buttons may carry a second property for
 * their variant; a choice chip and an ink button go without it.
 */
#include "features/scouting/LineupBarStyle.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The shared controls take their look from the application's style sheet.
void setLook(QWidget* widget, const char* look)
{
    // Style sheet rules on a property are matched when the widget is polished, so the tag is set
    // at creation; changing it later would need a repolish.
    widget->setProperty("look", QString::fromLatin1(look));
}

} // namespace

QPushButton* LineupBarStyle::chip(const QString& text, Chip kind, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::StrongFocus);
    // Inside a dialog a push button is auto default, and Enter could otherwise trigger a chip
    // nobody aimed at.
    chip->setAutoDefault(false);
    setLook(chip, "chip");
    switch (kind) {
    case Chip::choice:
        chip->setCheckable(true);
        break;
    case Chip::libero:
        chip->setProperty("chip", QStringLiteral("libero"));
        break;
    case Chip::filter:
        chip->setCheckable(true);
        chip->setProperty("chip", QStringLiteral("filter"));
        break;
    case Chip::danger:
        chip->setProperty("chip", QStringLiteral("danger"));
        break;
    }
    return chip;
}

QPushButton* LineupBarStyle::filledButton(const QString& text, Accent accent, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setMinimumHeight(42);
    setLook(button, "filled");
    if (accent == Accent::orange)
        button->setProperty("accent", QStringLiteral("orange"));
    else if (accent == Accent::libero)
        button->setProperty("accent", QStringLiteral("libero"));
    return button;
}

QPushButton* LineupBarStyle::outlinedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setMinimumHeight(42);
    setLook(button, "outlined");
    return button;
}

QLabel* LineupBarStyle::sheetTitle(const QString& text, QWidget* parent)
{
    return label(text, "sheetTitle", parent);
}

QLabel* LineupBarStyle::helpText(const QString& text, QWidget* parent)
{
    return label(text, "helpText", parent);
}

QLabel* LineupBarStyle::groupTitle(const QString& text, QWidget* parent)
{
    return label(text, "groupTitle", parent);
}

QLabel* LineupBarStyle::label(const QString& text, const char* look, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The texts may hold names typed by users; left to detect the format itself, QLabel would
    // render markup in them.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setLook(label, look);
    return label;
}
