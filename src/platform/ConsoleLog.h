#pragma once

#include <QString>
#include <functional>

// The debug console: free-text lines for developers, never shown to the user.
// Tests install a sink to read what was written.
class ConsoleLog {
public:
    using Sink = std::function<void(const QString& line)>;

    static void write(const QString& line);
    // Replaces where lines go; an empty sink restores the console.
    static void setSink(Sink sink);
};
