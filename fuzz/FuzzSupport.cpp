#include "FuzzSupport.h"

#include "core/Clock.h"
#include "core/Random.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QtGlobal>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

QTemporaryDir& dir()
{
    // The stores sync every write to disk; in memory a target gets through about ten
    // times as many inputs.
    static QTemporaryDir d(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/vk-fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/vk-fuzz-XXXXXX"));
    return d;
}

} // namespace

void initOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!dir().isValid())
        broken("no temporary folder");
    // The readers log every bad input they refuse; at thousands of inputs a second
    // that is most of the time spent and buries what libFuzzer reports.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
    QDir().mkpath(dir().filePath(QStringLiteral("data")));
    QDir().mkpath(dir().filePath(QStringLiteral("config")));
    AppPaths::setDataDirOverride(dir().filePath(QStringLiteral("data")));
    AppPaths::setConfigDirOverride(dir().filePath(QStringLiteral("config")));
    Clock::setSource(std::make_unique<ManualClock>(1763152265123456LL));
    Random::setSource(std::make_unique<SeededRandomSource>(42));
    Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
}

QString workDir() { return dir().path(); }

void broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
