#pragma once

class QWidget;

// Where a dialog of our own frame opens: centred on the window that opened it (its
// parent's window), kept on that window's screen.
class DialogPlacement {
public:
    // Sizes `dialog` and puts it there. Called before the dialog is first shown, so that
    // its native window is made at that place: a window manager that places a new
    // window where it was made would otherwise put it in the screen's corner.
    static void centreOnOpener(QWidget* dialog);
};
