#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "core/RecordEnums.h"

#include <QString>
#include <QStringList>
#include <optional>

// Changes for TeamPlayer::copyWith. A field left out keeps its value; the doubly
// optional fields can also be cleared by passing an empty inner value.
struct TeamPlayerChanges {
    std::optional<QString> id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<int> number;
    std::optional<QStringList> roles;
    std::optional<std::optional<double>> height;
    std::optional<std::optional<QString>> medCertB64;
    std::optional<std::optional<DateTime>> medCertExpiry;
};

// A player of a club roster. Roster players and match players are joined by shirt
// number, never by id.
struct TeamPlayer {
    QString id;
    QString firstName;
    QString lastName;
    int number = 0;
    QStringList roles; // Italian role words as stored
    std::optional<QString> size;
    std::optional<double> weight; // kg
    std::optional<double> height; // m
    std::optional<double> jump; // cm
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<DateTime> birthDate;
    std::optional<QString> medCertB64; // the certificate PDF as standard Base64
    std::optional<DateTime> medCertExpiry;
    std::optional<QString> note;

    static QString newPlayerId();

    // Throws JsonFormatError when a present key has the wrong type. A missing or
    // empty id is replaced by a new one; `madeId` (when given) is then set to true
    // so the caller can store the record and keep that id.
    static TeamPlayer fromJson(const Json& obj, bool* madeId = nullptr);
    Json toJson() const;
    TeamPlayer copyWith(const TeamPlayerChanges& changes) const;

    QString fullName() const;
    // Whole days from today (local calendar) to the expiry day; nothing without an expiry.
    std::optional<int> medCertDaysLeft() const;
    std::optional<MedCertStatus> medCertStatus() const;

    bool operator==(const TeamPlayer&) const = default;
};

// Status for a number of days left: expired below 0, critical 0..30, expiring 31..90, valid above.
MedCertStatus medCertStatusForDays(int daysLeft);
