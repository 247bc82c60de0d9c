/*
 * Checks a link by its scheme and place, then passes it to the installed launcher. open() goes
 * through isAllowed() and openWebPage() through isWebPage(), and both return false for a refused
 * link without calling openExternal(). setInstance() swaps the launcher the two share.
 */
#include "platform/UrlLauncher.h"

#include "platform/AppPaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

class SystemUrlLauncher : public UrlLauncher {
public:
    bool openExternal(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

std::unique_ptr<UrlLauncher>& instance()
{
    static std::unique_ptr<UrlLauncher> launcher = std::make_unique<SystemUrlLauncher>();
    return launcher;
}

bool isOwnFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    // Links and `..` are resolved here, so the comparison below is made on the real place. The
    // result is empty for a file that does not exist, which is refused.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (const QString& root : {AppPaths::dataDir(), QDir::tempPath()}) {
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        // The added slash keeps sibling folders out: with the root `/data`, `/data/a.pdf` matches
        // and `/data-old/a.pdf` does not.
        if (!canonicalRoot.isEmpty() && path.startsWith(canonicalRoot + u'/'))
            return true;
    }
    return false;
}

} // namespace

bool UrlLauncher::isWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

bool UrlLauncher::openWebPage(const QUrl& url)
{
    return isWebPage(url) && instance()->openExternal(url);
}

bool UrlLauncher::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return true;
    return isOwnFile(url);
}

bool UrlLauncher::open(const QUrl& url)
{
    if (!isAllowed(url))
        return false;
    return instance()->openExternal(url);
}

void UrlLauncher::setInstance(std::unique_ptr<UrlLauncher> launcher)
{
    instance() = launcher ? std::move(launcher) : std::make_unique<SystemUrlLauncher>();
}
