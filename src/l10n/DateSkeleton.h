#pragma once

#include <QDate>
#include <QString>
#include <optional>

// A calendar day written in a language's own pattern for an ICU date skeleton
// ("yMMMM", "MMMMEEEEd", "Md" ...), so each language orders and names the parts
// its own way. Nothing when the locale data cannot format it.
class DateSkeleton {
public:
    static std::optional<QString> format(const QDate& day, const QString& languageCode, const char* skeleton);
    // The same pattern as a display format of the toolkit's date editors, so an editor
    // shows a day as `format` writes it ("M/d/yyyy", "d.M.yyyy", "yyyy/M/d" for "yMd").
    // Nothing when the locale data have no pattern or it holds a part the editors lack.
    static std::optional<QString> editorFormat(const QString& languageCode, const char* skeleton);
};
