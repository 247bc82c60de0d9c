/*
 * Turns the language choice and two scouting switches into a JSON block, and applies such a block
 * through the services that own them. Each key is handled on its own, so one that is absent or of
 * the wrong type leaves its setting alone and does not stop the others.
 */
#include "logic/persistence/AppSettingsService.h"

#include "l10n/AppLocale.h"
#include "logic/persistence/ScoutingSettingsService.h"

namespace {
// The supported languages in their supported order.
const char* const kLanguages[] = { "it", "en", "es", "fr", "de", "pl", "tr", "ja" };
} // namespace

Json AppSettingsService::toJson()
{
    Json o = Json::object();
    // No chosen language is written as "auto", which fromJson turns back into no choice.
    o["language"] = json::fromQString(AppLocale::selected().value_or(QStringLiteral("auto")));
    o["scoutingMatrixInput"] = ScoutingSettingsService::matrixInput();
    o["scoutingTrajectoryFirst"] = ScoutingSettingsService::trajectoryFirst();
    return o;
}

WriteResult AppSettingsService::fromJson(const Json& block)
{
    if (!block.is_object())
        return WriteResult::saved;
    bool ok = true;
    const auto language = block.find("language");
    if (language != block.end() && language->is_string()) {
        const QString code = json::toQString(*language);
        if (code == QLatin1String("auto")) {
            ok = AppLocale::select(std::nullopt);
        } else {
            for (const char* supported : kLanguages) {
                if (code == QLatin1String(supported)) {
                    ok = AppLocale::select(code);
                    break;
                }
            }
        }
    }
    // The setter stands to the left of && so that it runs even after an earlier failure; with the
    // operands swapped, a failed language change would skip this switch.
    const auto matrix = block.find("scoutingMatrixInput");
    if (matrix != block.end() && matrix->is_boolean())
        ok = ScoutingSettingsService::setMatrixInput(matrix->get<bool>()) == WriteResult::saved && ok;
    const auto trajectory = block.find("scoutingTrajectoryFirst");
    if (trajectory != block.end() && trajectory->is_boolean())
        ok = ScoutingSettingsService::setTrajectoryFirst(trajectory->get<bool>()) == WriteResult::saved && ok;
    return writeResultOf(ok);
}
