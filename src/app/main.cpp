#include "app/AppBoot.h"
#include "app/AppLook.h"
#include "app/DataInUseNotice.h"
#include "app/ErrorHooks.h"
#include "app/InitServices.h"
#include "app/LateWriteNotice.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "app/WindowPlacement.h"
#include "logic/notifications/NotificationService.h"
#include "platform/BackgroundWork.h"
#include "platform/DataFolderLock.h"
#include "platform/PreferenceStore.h"
#include "widgets/DesktopFileDialogs.h"

#include <QDebug>
#include <QThreadPool>
#include <QScopeGuard>

#include <memory>

int main(int argc, char* argv[])
{
    GuardedApplication::installMessageHandler();
    GuardedApplication app(argc, argv);
    // Before any work is queued behind the window.
    BackgroundWork::setUp();
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(VolleyKelmApp::kTitle));
    QApplication::setApplicationVersion(QStringLiteral(VK_VERSION));

    // The boot view has no theme yet and follows the platform's brightness.
    const bool darkPlatform = AppLook::platformIsDark();
    AppLook::apply(app);
    // Before any store reads its file: the data belong to one run at a time, and a
    // run that cannot make sure of that does not start.
    const std::unique_ptr<DataFolderLock> dataLock = DataInUseNotice::lockOfThisRun();
    if (!DataInUseNotice::claimOrExplain(*dataLock, Preferences::defaultFilePath()))
        return 2;
    // Once the window and its screens are gone (their last changes included), and
    // before the data folder is given up: every change reaches the settings file.
    const auto lastWrites = qScopeGuard([] {
        if (!Preferences::store().flush())
            qWarning() << "Preferenze: le ultime modifiche non sono state salvate";
    });
    // Work still running behind the window at quit (a reminder reschedule, a calendar
    // read) ends once the window is gone, before the last settings write and before
    // the data folder is given up: it reads both.
    const auto lastWork = qScopeGuard([] { BackgroundWork::pool().waitForDone(); });
    FileDialogs::setInstance(std::make_unique<DesktopFileDialogs>());

    AppBoot boot([] { return InitServices::standard().steps(); },
                 [](QWidget* parent) {
                     return new VolleyKelmApp(MainFlowServices::standard(), MainFlowScreens::standard(), {}, parent);
                 },
                 darkPlatform);
    boot.setWindowTitle(QString::fromLatin1(VolleyKelmApp::kTitle));
    WindowPlacement::show(&boot);
    // A click on one of our reminders brings the application forward.
    NotificationService::setOnActivated([&boot] {
        if (boot.isMinimized())
            boot.showNormal();
        boot.raise();
        boot.activateWindow();
    });
    LateWriteNotice::install(&boot);
    const int code = app.exec();
    LateWriteNotice::uninstall();
    return code;
}
