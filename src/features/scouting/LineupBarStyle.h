#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The look shared by the lineup bar, the score bar, their sheets and the lineup
// editor: colours by meaning and the few kinds of buttons, chips and labels, drawn
// by the application's style sheet.
class LineupBarStyle {
public:
    static QColor ink() { return QColor(0x26, 0x32, 0x38); }
    static QColor accentOrange() { return QColor(0xE8, 0x86, 0x2B); }
    static QColor servingGreen() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor liberoPurple() { return QColor(0x7E, 0x57, 0xC2); }
    static QColor removeRed() { return QColor(0xC6, 0x28, 0x28); }
    static QColor muted() { return QColor(0x78, 0x90, 0x9C); }

    enum class Chip {
        choice, // white; dark with a white label while checked
        libero, // tinted purple
        filter, // white; purple tint with a check mark while checked (the covers sheet)
        danger, // red label (remove the libero)
    };
    // A chip showing user data as plain text (a button never reads markup).
    static QPushButton* chip(const QString& text, Chip kind, QWidget* parent);

    enum class Accent { ink, orange, libero };
    static QPushButton* filledButton(const QString& text, Accent accent, QWidget* parent);
    static QPushButton* outlinedButton(const QString& text, QWidget* parent);

    static QLabel* sheetTitle(const QString& text, QWidget* parent);
    static QLabel* helpText(const QString& text, QWidget* parent);
    // A group title in small capitals style (the sheets' OUT / IN, the editor's sections).
    static QLabel* groupTitle(const QString& text, QWidget* parent);

private:
    static QLabel* label(const QString& text, const char* look, QWidget* parent);
};
