#include "app/AppLook.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

QtMessageHandler earlierHandler = nullptr;

// Qt refuses a connection it cannot make with a warning and nothing else: the
// code it wired then never runs. Such a warning fails the case it happens in.
void failOnRefusedConnection(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool refused = (context.category && qstrcmp(context.category, "qt.core.qobject.connect") == 0)
        || message.startsWith(QLatin1String("QObject::connect"));
    if (type == QtWarningMsg && refused)
        ADD_FAILURE() << "Qt refused a connection: " << message.toStdString();
    if (earlierHandler)
        earlierHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fixed locale and time zone keep date and number tests independent of the machine.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Europe/Rome");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    // The shared controls are drawn by the application's style sheet: screens under
    // test look as they do in the application.
    app.setStyleSheet(AppLook::styleSheet());
    earlierHandler = qInstallMessageHandler(failOnRefusedConnection);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
