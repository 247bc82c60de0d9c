/*
 * Keeps one JSON text per team in the preference store and converts it to match objectives and
 * back. Loading gives nothing both for a missing text and for one that does not read; saving runs
 * the same reader over the stored text to decide whether it has to be put aside before it is
 * overwritten.
 */
#include "logic/persistence/MatchObjectivesService.h"

#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>

namespace {

// The team id only ever becomes part of a key inside the one preference document,
// never a file name.
QString keyOf(const QString& teamId)
{
    return QStringLiteral("match_objectives_default_v1_") + teamId;
}

std::optional<MatchObjectives> readObjectives(const QString& text)
{
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    try {
        return MatchObjectives::fromJson(*parsed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<MatchObjectives> MatchObjectivesService::loadTeamDefault(const QString& teamId)
{
    if (teamId.isEmpty())
        return std::nullopt;
    const auto text = UnreadableKeeper::storedText(Preferences::store(), keyOf(teamId));
    if (!text)
        return std::nullopt;
    return readObjectives(*text);
}

WriteResult MatchObjectivesService::saveTeamDefault(const QString& teamId, const MatchObjectives& objectives)
{
    if (teamId.isEmpty())
        return WriteResult::failed;
    PreferenceStore& prefs = Preferences::store();
    const QString key = keyOf(teamId);
    QString text;
    try {
        text = json::dump(objectives.toJson());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Obiettivi: valori non salvabili:" << e.what();
        return WriteResult::failed;
    }
    // The new text is already encoded here, so values that cannot be dumped leave the stored text
    // untouched. A stored text that does not read is overwritten only once keepAside has
    // succeeded; one that reads is simply replaced.
    if (const auto stored = UnreadableKeeper::storedText(prefs, key); stored && !readObjectives(*stored)) {
        if (!UnreadableKeeper::keepAside(prefs, key, *stored))
            return WriteResult::failed;
    }
    return writeResultOf(prefs.setString(key, text));
}
