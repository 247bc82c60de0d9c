#pragma once

#include "core/DateTime.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>

// A staff person of a team. `role` is one of the fourteen stored role words or any
// text the user typed.
struct StaffMember {
    QString id;
    QString firstName;
    QString lastName;
    QString role;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<DateTime> birthDate;
    std::optional<QString> size;

    static QString newStaffId();

    // The fourteen stored role words in display (and sort) order.
    static const QStringList& roleWords();
    // Position of a role word (exact match); 14 for any other text, so free-text
    // roles sort after every known one.
    static int rankOf(const QString& role);

    // Throws JsonFormatError on a wrong type; a missing or empty id is replaced and
    // reported through `madeId`.
    static StaffMember fromJson(const Json& obj, bool* madeId = nullptr);
    Json toJson() const;

    QString fullName() const;
    int roleRank() const { return rankOf(role); }

    bool operator==(const StaffMember&) const = default;
};
