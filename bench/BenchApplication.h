#pragma once

#include <QApplication>

// The one application object of the benchmark binary (widgets, fonts). main
// (BenchMain.cpp) makes it on Qt's offscreen platform unless another one was asked
// for, and destroys it before the process ends.
inline QApplication& benchApplication()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}
