#pragma once

#include <functional>

// The hook raised after every successful save of matches, teams, calendar events or
// training sheets; the main flow connects it to the shared-team dirty mark.
class ChangeSignal {
public:
    static void setHook(std::function<void()> hook); // an empty function removes it
    static void notify(); // does nothing without a hook
};
