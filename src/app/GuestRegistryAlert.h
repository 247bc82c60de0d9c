#pragma once

class AlertDialog;
class QWidget;

// Tells the user, once per run, that the registry of followed teams cannot be read
// and that every save is refused until it is set right, and offers the way out:
// setting the damaged text aside (a copy is kept) after the user confirms.
class GuestRegistryAlert {
public:
    // Opens the alert over `context` when the registry cannot be read and the user was
    // not told yet in this run; returns it, or null when nothing is shown.
    static AlertDialog* offer(QWidget* context);

    static void resetForTests();
};
