#pragma once

#include <functional>

class QWidget;

// The data hub's busy overlay for its long cloud operations: a dialog over the
// whole window that a click outside or Esc does not close, with a centred progress
// indicator. `show` returns the routine that closes it: the first call closes it,
// later calls do nothing, so every outcome of a flow may call it safely.
class HubBusyOverlay {
public:
    static std::function<void()> show(QWidget* context);
    // How many overlays are open right now (in any window).
    static int openCount();
};
