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
};
