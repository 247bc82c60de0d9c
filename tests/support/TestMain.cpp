#include "app/AppLook.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
