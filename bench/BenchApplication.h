#pragma once

#include <QApplication>

// The one application object of the benchmark binary (widgets, fonts), made on
// first use on Qt's offscreen platform unless another one was asked for.
inline QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "vk_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}
