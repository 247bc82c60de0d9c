// The benchmark runner: owns the QApplication for the whole run (destroyed before
// the process ends, not by a static destructor), keeps the run away from the
// user's folders, and doubles as the child process of the start-up probe.

#include "LiveTouchProbe.h"
#include "PageOpenProbe.h"
#include "StartupProbe.h"
#include "platform/BackgroundWork.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], StartupProbe::kChildFlag) == 0)
        return StartupProbe::runChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], PageOpenProbe::kChildFlag) == 0)
        return PageOpenProbe::runChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], LiveTouchProbe::kChildFlag) == 0)
        return LiveTouchProbe::runChild(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a benchmark forgets to point elsewhere lands here and goes with the run.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + u'/' + QLatin1String(name)).toLocal8Bit());

    int status = 0;
    {
        QApplication app(argc, argv);
        // The work behind the window set up as the application sets it up.
        BackgroundWork::setUp();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return status;
}
