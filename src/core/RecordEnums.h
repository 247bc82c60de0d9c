#pragma once

#include <QString>

// Enumerations of the team, calendar and training records. Each is stored by the
// name of its value; the readers below map unknown names to the documented fallback.

enum class EventType { training, match, other, weights };
enum class AttendanceStatus { presente, assente, infortunio, malattia };
enum class SheetType { session, individual };
enum class GuestMode { follower, admin };

// Derived from the days left to a medical certificate's expiry; never stored.
enum class MedCertStatus { valid, expiring, critical, expired };

QString eventTypeName(EventType type);
EventType eventTypeFromName(const QString& name); // any other name -> other

QString attendanceStatusName(AttendanceStatus status);
AttendanceStatus attendanceStatusFromName(const QString& name); // any other name -> presente

QString sheetTypeName(SheetType type);
SheetType sheetTypeFromName(const QString& name); // only "individual" is individual

QString guestModeName(GuestMode mode);
// Only the exact word "admin" grants a writable copy: a damaged, missing or unknown
// mode must never turn a followed copy into an editable one.
GuestMode guestModeFromName(const QString& name);
