/*
 * Gives the process one way out for console messages and one for escaped exceptions. Qt hands each
 * message to handleMessage, which has lineFor mark the toolkit's warnings and errors and writes
 * the line to stderr. Events pass through notify into deliverGuarded, which reports whatever is
 * thrown through ErrorReport and returns false.
 */
#include "app/ErrorHooks.h"

#include "platform/ErrorReport.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Our own code logs with its source position (QT_MESSAGELOGCONTEXT); the
// toolkit's messages come without one or under its "qt." categories.
bool fromToolkit(const QMessageLogContext& context)
{
    // Compares three characters, dot included: "qt.network" matches, a category named "qtools"
    // does not.
    if (context.category && qstrncmp(context.category, "qt.", 3) == 0)
        return true;
    return context.file == nullptr;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = GuardedApplication::lineFor(type, context, message);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    // The line is flushed before this point, so a fatal message is still readable after the abort.
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool GuardedApplication::deliverGuarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        ErrorReport::unhandledError(QString::fromUtf8(error.what()));
    } catch (...) {
        ErrorReport::unhandledError(QStringLiteral("eccezione sconosciuta"));
    }
    return false;
}

void GuardedApplication::installMessageHandler()
{
    qInstallMessageHandler(handleMessage);
}

QString GuardedApplication::lineFor(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug and info messages stay unmarked even when they come from the toolkit.
    const bool error = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if (error && fromToolkit(context))
        return QString::fromLatin1(ErrorReport::kToolkitPrefix) + message;
    return message;
}
