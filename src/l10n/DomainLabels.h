#pragma once

#include "l10n/AppLocalizations.h"

#include <QString>
#include <optional>

// Declared by the models; the labels only need their positions, which are stored and never change:
// Skill serve, reception, attack, block; ServeType floatJump, jumpSpin, floatGround, underhand;
// AttendanceStatus presente, assente, infortunio, malattia.
enum class Skill;
enum class ServeType;
enum class AttendanceStatus;

// The labels of stored domain values in a catalog's language. Stored words are Italian and are
// never translated in storage; they are compared exactly (case and spaces count). A word that is
// not one of the known ones (a custom staff role or phase name) is shown as stored.
class DomainLabels {
public:
    // "Banda", "Centrale", "Libero", "Opposto", "Palleggiatore".
    static QString role(const AppLocalizations& t, const QString& storedWord);
    // The fourteen staff role words, "Presidente" to "Segnapunti".
    static QString staffRole(const AppLocalizations& t, const QString& storedWord);
    // "Riscaldamento", "Allungamento" (and the older "Stretching"), "Tecnico", "Fisico", "Tattica",
    // "Gioco", "Pesi".
    static QString trainingPhase(const AppLocalizations& t, const QString& storedWord);
    // "presente", "assente", "infortunio", "malattia".
    static QString attendance(const AppLocalizations& t, const QString& storedWord);
    static QString attendance(const AppLocalizations& t, AttendanceStatus status);
    // The training sheet list's sort mode: "personalizzato", or "data", "nome" or "esercizi"
    // followed by "_asc" or "_desc"; the label names the criterion.
    static QString sheetSort(const AppLocalizations& t, const QString& storedMode);

    static QString skill(const AppLocalizations& t, Skill skill);
    static QString serveType(const AppLocalizations& t, ServeType type);
    // "floatJump", "jumpSpin", "floatGround", "underhand".
    static QString serveType(const AppLocalizations& t, const QString& storedName);

    // The fourteen muscle ids ("chest" ... "calves"); nothing for any other id.
    static std::optional<QString> muscle(const AppLocalizations& t, const QString& muscleId);
};
