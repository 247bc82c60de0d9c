#pragma once

#include <QColor>
#include <QString>
#include <chrono>

// A message the set-up screen shows: an info or problem card, or a floating notice
// with its own colour and duration.
struct SetupNotice {
    enum class Kind { info, problem, floating };

    Kind kind = Kind::info;
    QString text;
    QColor background; // floating notices only
    std::chrono::milliseconds duration { 0 }; // floating notices; 0 means the host's default
    bool clearVisible = false; // close the notices on screen first
};
