#pragma once

#include <QString>

class QWidget;

namespace uitest {

// Lays out and renders the widget off screen and writes it to a PNG file.
// Returns whether the file was written.
bool renderToPng(QWidget* widget, const QString& path, qreal pixelRatio = 1.0);

// Where screenshots of a test run go: $VK_SCREENSHOT_DIR, else a temporary folder.
QString screenshotDir();

// Lets queued events (layouts, timers at 0 ms, deferred deletes) run.
void processEvents();

} // namespace uitest
