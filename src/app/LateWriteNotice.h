#pragma once

class QWidget;

// The settings file is written behind the window: a write that fails after a screen
// took its change undoes the change in memory. The user hears it on the window in
// view, and every screen showing data reads them again, so none goes on showing a
// change that is not stored (a roster with a player the file never got).
namespace LateWriteNotice {

// Tells `window` (or the active window) of every late failure until uninstall().
void install(QWidget* window);
void uninstall();

} // namespace LateWriteNotice
