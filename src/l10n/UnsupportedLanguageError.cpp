/*
 * Builds the whole message in a helper, because std::invalid_argument takes its text only at
 * construction, and keeps the code separately for handlers to read.
 */
#include "l10n/UnsupportedLanguageError.h"

namespace {

std::string messageFor(const QString& languageCode)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                          "This is a fault of the application; please report it.")
        .arg(languageCode)
        .toStdString();
}

} // namespace

UnsupportedLanguageError::UnsupportedLanguageError(const QString& languageCode)
    : std::invalid_argument(messageFor(languageCode))
    , languageCode_(languageCode)
{
}
