/*
 * Maps stored words and enum values to catalog getters through constant tables. Words go through
 * lookup, which compares them exactly, and enum values through byPosition, which uses them as an
 * index. The tables hold pointers to member functions rather than texts, so one table serves every
 * language: the getter runs on the catalog passed in. Unknown words come back as stored, except in
 * muscle, which returns nothing, while an enum value outside its table gives an empty string.
 */
#include "l10n/DomainLabels.h"

#include <utility>

namespace {

using Getter = QString (AppLocalizations::*)() const;

// N is deduced from the array, so a table can grow without a length to update. The first equal
// word wins and only its getter is called.
template <std::size_t N>
std::optional<QString> lookup(const AppLocalizations& t, const std::pair<const char16_t*, Getter> (&table)[N],
    const QString& word)
{
    for (const auto& [stored, getter] : table) {
        if (word == QStringView(stored))
            return (t.*getter)();
    }
    return std::nullopt;
}

// The left-hand words are keys that must match the stored data: respelling one would make values
// already stored show up untranslated.
const std::pair<const char16_t*, Getter> kRoles[] = {
    {u"Banda", &AppLocalizations::roleOutsideHitter},
    {u"Centrale", &AppLocalizations::roleMiddleBlocker},
    {u"Libero", &AppLocalizations::roleLibero},
    {u"Opposto", &AppLocalizations::roleOpposite},
    {u"Palleggiatore", &AppLocalizations::roleSetter},
};

const std::pair<const char16_t*, Getter> kStaffRoles[] = {
    {u"Presidente", &AppLocalizations::teamStaffRolePresident},
    {u"Vicepresidente", &AppLocalizations::teamStaffRoleVicePresident},
    {u"Dirigente", &AppLocalizations::teamStaffRoleOfficial},
    {u"Team manager", &AppLocalizations::teamStaffRoleTeamManager},
    {u"Allenatore", &AppLocalizations::teamStaffRoleCoach},
    {u"Secondo allenatore", &AppLocalizations::teamStaffRoleSecondCoach},
    {u"Terzo allenatore", &AppLocalizations::teamStaffRoleThirdCoach},
    {u"Assistente allenatore", &AppLocalizations::teamStaffRoleAssistantCoach},
    {u"Preparatore atletico", &AppLocalizations::teamStaffRoleAthletic},
    {u"Personal trainer", &AppLocalizations::teamStaffRolePersonalTrainer},
    {u"Fisioterapista", &AppLocalizations::teamStaffRolePhysio},
    {u"Medico sociale", &AppLocalizations::teamStaffRoleDoctor},
    {u"Scoutman", &AppLocalizations::teamStaffRoleScout},
    {u"Segnapunti", &AppLocalizations::teamStaffRoleScorer},
};

const std::pair<const char16_t*, Getter> kPhases[] = {
    {u"Riscaldamento", &AppLocalizations::trainCatalogPhaseWarmup},
    {u"Allungamento", &AppLocalizations::trainCatalogPhaseStretching},
    {u"Stretching", &AppLocalizations::trainCatalogPhaseStretching},
    {u"Tecnico", &AppLocalizations::trainCatalogPhaseTechnical},
    {u"Fisico", &AppLocalizations::trainCatalogPhasePhysical},
    {u"Tattica", &AppLocalizations::trainCatalogPhaseTactics},
    {u"Gioco", &AppLocalizations::trainCatalogPhaseGame},
    {u"Pesi", &AppLocalizations::trainCatalogPhaseWeights},
};

// In the order of AttendanceStatus.
const std::pair<const char16_t*, Getter> kAttendance[] = {
    {u"presente", &AppLocalizations::attendancePresent},
    {u"assente", &AppLocalizations::attendanceAbsent},
    {u"infortunio", &AppLocalizations::attendanceInjured},
    {u"malattia", &AppLocalizations::attendanceSick},
};

// Bare criteria only: sheetSort removes the direction suffix before looking here.
const std::pair<const char16_t*, Getter> kSortCriteria[] = {
    {u"personalizzato", &AppLocalizations::trainSortCustom},
    {u"data", &AppLocalizations::trainSortDate},
    {u"nome", &AppLocalizations::trainSortName},
    {u"esercizi", &AppLocalizations::trainSortExercises},
};

// In the order of Skill.
const Getter kSkills[] = {
    &AppLocalizations::skillServe,
    &AppLocalizations::skillReception,
    &AppLocalizations::skillAttack,
    &AppLocalizations::skillBlock,
};

// In the order of ServeType.
const std::pair<const char16_t*, Getter> kServeTypes[] = {
    {u"floatJump", &AppLocalizations::serveTypeFloatJump},
    {u"jumpSpin", &AppLocalizations::serveTypeJumpSpin},
    {u"floatGround", &AppLocalizations::serveTypeFloatGround},
    {u"underhand", &AppLocalizations::serveTypeUnderhand},
};

const std::pair<const char16_t*, Getter> kMuscles[] = {
    {u"chest", &AppLocalizations::muscleChest},
    {u"shoulders", &AppLocalizations::muscleShoulders},
    {u"back", &AppLocalizations::muscleBack},
    {u"traps", &AppLocalizations::muscleTraps},
    {u"lowerBack", &AppLocalizations::muscleLowerBack},
    {u"abs", &AppLocalizations::muscleAbs},
    {u"biceps", &AppLocalizations::muscleBiceps},
    {u"triceps", &AppLocalizations::muscleTriceps},
    {u"forearms", &AppLocalizations::muscleForearms},
    {u"glutes", &AppLocalizations::muscleGlutes},
    {u"quadriceps", &AppLocalizations::muscleQuadriceps},
    {u"hamstrings", &AppLocalizations::muscleHamstrings},
    {u"adductors", &AppLocalizations::muscleAdductors},
    {u"calves", &AppLocalizations::muscleCalves},
};

// The header only declares the enums, so the enumerators cannot be named here and the value's
// number has to serve as the index. Reordering a table that is read this way would attach labels
// to the wrong values.
template <typename Enum, std::size_t N, typename Entry>
std::optional<Entry> byPosition(Enum value, const Entry (&table)[N])
{
    // A negative value becomes a very large size_t, so the single check below rejects both ends:
    // with four entries, -1 and 4 both give nothing.
    const auto position = static_cast<std::size_t>(static_cast<int>(value));
    if (position >= N)
        return std::nullopt;
    return table[position];
}

} // namespace

QString DomainLabels::role(const AppLocalizations& t, const QString& storedWord)
{
    return lookup(t, kRoles, storedWord).value_or(storedWord);
}

QString DomainLabels::staffRole(const AppLocalizations& t, const QString& storedWord)
{
    return lookup(t, kStaffRoles, storedWord).value_or(storedWord);
}

QString DomainLabels::trainingPhase(const AppLocalizations& t, const QString& storedWord)
{
    return lookup(t, kPhases, storedWord).value_or(storedWord);
}

QString DomainLabels::attendance(const AppLocalizations& t, const QString& storedWord)
{
    return lookup(t, kAttendance, storedWord).value_or(storedWord);
}

QString DomainLabels::attendance(const AppLocalizations& t, AttendanceStatus status)
{
    // Position 2 is the infortunio entry, so its getter attendanceInjured is called; the stored
    // word in the entry is not used.
    const auto entry = byPosition(status, kAttendance);
    return entry ? (t.*entry->second)() : QString();
}

QString DomainLabels::sheetSort(const AppLocalizations& t, const QString& storedMode)
{
    // Works on a copy, because an unknown mode must come back whole. data_desc loses five
    // characters and is looked up as data; peso_asc is reduced to peso, finds nothing and is
    // returned as peso_asc.
    QString criterion = storedMode;
    if (criterion.endsWith(u"_asc"))
        criterion.chop(4);
    else if (criterion.endsWith(u"_desc"))
        criterion.chop(5);
    return lookup(t, kSortCriteria, criterion).value_or(storedMode);
}

QString DomainLabels::skill(const AppLocalizations& t, Skill skill)
{
    const auto getter = byPosition(skill, kSkills);
    // This table holds bare getters, not pairs: the inner star opens the optional, and the outer
    // .* applies the member pointer to the catalog.
    return getter ? (t.**getter)() : QString();
}

QString DomainLabels::serveType(const AppLocalizations& t, ServeType type)
{
    // Same table as the overload for names, read by position here and by word there, so both its
    // order and its words matter.
    const auto entry = byPosition(type, kServeTypes);
    return entry ? (t.*entry->second)() : QString();
}

QString DomainLabels::serveType(const AppLocalizations& t, const QString& storedName)
{
    return lookup(t, kServeTypes, storedName).value_or(storedName);
}

std::optional<QString> DomainLabels::muscle(const AppLocalizations& t, const QString& muscleId)
{
    // No fallback to the id, so the caller can tell an unknown muscle from a known one.
    return lookup(t, kMuscles, muscleId);
}
