#pragma once

#include <QString>
#include <optional>

class QWidget;

// Choosing the interface language: automatic (the device's) or one of the eight.
// A choice shows at once in the whole window as a preview and is kept only when the
// user confirms it within ten seconds; otherwise the previous choice comes back and
// nothing is stored.
class LanguagePicker {
public:
    // The language's own name ("Deutsch", "日本語"); the code itself when unknown.
    static QString languageName(const QString& code);
    // The codes in the picker's order: it, en, es, fr, de, pl, tr, ja.
    static const QStringList& pickerOrder();
    // The chosen language's own name, or the automatic label naming the language in effect.
    static QString currentLabel(const QWidget* context);
    // Opens the picker over `context` as a bottom sheet.
    static void show(QWidget* context);
    // Previews `choice` (nothing = automatic) and asks whether to keep it; nothing
    // happens when it is the current choice.
    static void changeWithConfirmation(QWidget* context, const std::optional<QString>& choice);
};
