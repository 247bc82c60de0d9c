#pragma once

#include <QString>

class QWidget;

// While another device holds the account, this device writes nothing to it. The
// controls that would write stand disabled with the take-over named, following the
// take-over and its end while their screen is open; a refused write names the
// take-over rather than a followed team.
class SessionGate {
public:
    // Another device holds the account right now.
    static bool takenOver();
    // The banner's words in the language of `context`.
    static QString text(const QWidget* context);
    // The answer to a team-data write that read-only mode refused: the take-over when it
    // is the cause, else the followed team.
    static QString readOnlyRefusal(const QWidget* context);
    // The answer to a team-data write that was not kept: the read-only cause when the
    // stores `refused` it in read-only mode, else the operation's own `failure`.
    static QString writeFailure(const QWidget* context, bool refused, const QString& failure);
    // Tells the take-over on `context` and answers true while another device holds the
    // account; false (and nothing said) otherwise.
    static bool refuse(const QWidget* context);
    // Keeps `control` (a button, a field) disabled, with the take-over as its tooltip,
    // while another device holds the account. `enabledOtherwise` is whether the screen
    // itself lets it be used; call again whenever that changes. The control's own style
    // gives it a disabled look.
    static void hold(QWidget* control, bool enabledOtherwise = true);
};
