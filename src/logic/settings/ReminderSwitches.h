#pragma once

#include "logic/persistence/WriteResult.h"

#include <QString>
#include <array>

// The five kinds of local reminder the user can turn off, in the settings' order.
// Each is stored under its own preference key; a key that is missing (or holds no
// boolean) reads as on.
struct ReminderSwitches {
    enum Kind { events, birthdays, medCerts, attendance, scores };
    static constexpr int kCount = 5;

    std::array<bool, kCount> on{true, true, true, true, true};

    static QString preferenceKey(Kind kind);
    static ReminderSwitches load();
    // Writes all five keys.
    WriteResult save() const;
    ReminderSwitches with(Kind kind, bool value) const;

    bool operator==(const ReminderSwitches&) const = default;
};
