#pragma once

#include <QApplication>
#include <functional>

// The application object with the process-wide error hooks: the toolkit's own
// warnings are written as "Errore Qt: " lines, and an exception that escapes an
// event handler or a queued call is written as "Errore non gestito: " and counts
// as handled, so the process goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; an exception escaping it is written and counts as handled.
    static bool deliverGuarded(const std::function<bool()>& deliver);

    // Routes every console message through the error hooks.
    static void installMessageHandler();
    // The line written for a message, as the handler writes it.
    static QString lineFor(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
