#pragma once

#include <QString>

// The two console lines for errors nobody else handled. Neither stops the process
// and neither is shown to the user.
class ErrorReport {
public:
    static constexpr const char* kToolkitPrefix = "Errore Qt: ";
    static constexpr const char* kUnhandledPrefix = "Errore non gestito: ";

    // An error the toolkit reported (its own warnings, a screen that failed to build).
    static void toolkitError(const QString& text);
    // An exception that escaped an event handler or a queued call.
    static void unhandledError(const QString& text);
};
