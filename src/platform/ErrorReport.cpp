/*
 * Prefixes each error text by its kind and writes it through ConsoleLog, so an installed sink
 * receives it.
 */
#include "platform/ErrorReport.h"

#include "platform/ConsoleLog.h"

void ErrorReport::toolkitError(const QString& text)
{
    ConsoleLog::write(QString::fromLatin1(kToolkitPrefix) + text);
}

void ErrorReport::unhandledError(const QString& text)
{
    ConsoleLog::write(QString::fromLatin1(kUnhandledPrefix) + text);
}
