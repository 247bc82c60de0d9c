#pragma once

#include <QString>
#include <stdexcept>

// Asking for the catalog of a language the application does not have. Only a programming error
// reaches it: the language state and the screens ask for supported languages only.
class UnsupportedLanguageError : public std::invalid_argument {
public:
    explicit UnsupportedLanguageError(const QString& languageCode);

    const QString& languageCode() const { return languageCode_; }

private:
    QString languageCode_;
};
