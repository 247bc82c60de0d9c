/*
 * Passes each line to the installed sink, or to Qt's info log while the sink is empty.
 */
#include "platform/ConsoleLog.h"

#include <QDebug>

namespace {
ConsoleLog::Sink& sink()
{
    static ConsoleLog::Sink instance;
    return instance;
}
} // namespace

void ConsoleLog::write(const QString& line)
{
    if (sink())
        sink()(line);
    else
        qInfo().noquote() << line;
}

void ConsoleLog::setSink(Sink newSink)
{
    sink() = std::move(newSink);
}
