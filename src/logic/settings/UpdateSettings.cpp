/*
 * Builds the update addresses from the site's address and keeps them in one shared object, which
 * current reads and setCurrent replaces as a whole.
 */
#include "logic/settings/UpdateSettings.h"

#include <QtGlobal>

#ifndef VK_SITE_URL
#define VK_SITE_URL "https://volleykelm.app"
#endif

namespace {
UpdateSettings& stored()
{
    static UpdateSettings settings = UpdateSettings::standard();
    return settings;
}
} // namespace

UpdateSettings UpdateSettings::standard()
{
    // The environment variable, read at run time, wins over the macro. stored calls this only
    // once, so current does not notice a later change of the variable.
    QString site = qEnvironmentVariable("VK_SITE_URL", QStringLiteral(VK_SITE_URL)).trimmed();
    while (site.endsWith(u'/'))
        site.chop(1);
    UpdateSettings settings;
    settings.site = site;
    settings.manifest = QUrl(site + QStringLiteral("/version.json"));
    settings.applicationId = QStringLiteral("app.volleykelm");
    settings.storePage = QStringLiteral("https://play.google.com/store/apps/details?id=") + settings.applicationId;
    return settings;
}

const UpdateSettings& UpdateSettings::current() { return stored(); }

void UpdateSettings::setCurrent(const UpdateSettings& settings) { stored() = settings; }
