/*
 * Checks how GuardedApplication words a Qt message for the log and what happens to an exception
 * thrown while an event is delivered. Message contexts are built by hand and passed to lineFor,
 * which returns the finished line. Deliveries are plain lambdas passed to deliverGuarded, whose
 * log output is caught through a replaced ConsoleLog sink. The last case turns to the test harness
 * itself and expects a refused signal connection to show up as a test failure.
 */
#include "app/ErrorHooks.h"
#include "platform/ConsoleLog.h"
#include "platform/ErrorReport.h"

#include <QObject>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ErrorHooksTest, ToolkitWarningsGetThePrefixOurOwnLinesDoNot)
{
    // A context without file, line or function stands for a message raised inside Qt.
    const QMessageLogContext toolkit(nullptr, 0, nullptr, "qt.qpa.xcb");
    const QMessageLogContext toolkitUncategorised(nullptr, 0, nullptr, "default");
    // The category is "default" here as well, so what sets this context apart from the one above
    // is its source position.
    const QMessageLogContext ours("src/platform/PreferenceStore.cpp", 128, "load", "default");

    EXPECT_EQ(GuardedApplication::lineFor(QtWarningMsg, toolkit, QStringLiteral("could not connect")),
              QStringLiteral("Errore Qt: could not connect"));
    EXPECT_EQ(GuardedApplication::lineFor(QtCriticalMsg, toolkitUncategorised, QStringLiteral("QPainter::begin")),
              QStringLiteral("Errore Qt: QPainter::begin"));
    EXPECT_EQ(GuardedApplication::lineFor(QtWarningMsg, ours, QStringLiteral("Preferenze: file illeggibile")),
              QStringLiteral("Preferenze: file illeggibile"));
    // Severity counts too: the context that gets the prefix as a warning gets none as information.
    EXPECT_EQ(GuardedApplication::lineFor(QtInfoMsg, toolkit, QStringLiteral("DB Ready")), QStringLiteral("DB Ready"));
}

TEST(ErrorHooksTest, AnExceptionEscapingADeliveryIsLoggedOnceAndCountsAsHandled)
{
    QStringList lines;
    ConsoleLog::setSink([&lines](const QString& line) { lines << line; });
    // The return type is spelled out because a body that only throws would deduce void instead of
    // bool.
    const bool delivered = GuardedApplication::deliverGuarded([]() -> bool {
        throw std::runtime_error("indice fuori intervallo");
    });
    const bool normal = GuardedApplication::deliverGuarded([] { return true; });
    // The sink refers to the local list, so it is removed before that list goes out of scope.
    ConsoleLog::setSink({});
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(normal);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Errore non gestito: indice fuori intervallo")});
}

// The test harness fails a case in which Qt refused a connection: the wiring it
// stood for would silently never run in the application.
TEST(ErrorHooksTest, AConnectionQtRefusesFailsTheCase)
{
    // Passes only if the block raises exactly one non-fatal failure containing this text. Qt
    // cannot compare lambdas, so it refuses a unique connection to one.
    EXPECT_NONFATAL_FAILURE(
        {
            QObject sender;
            QObject::connect(&sender, &QObject::objectNameChanged, &sender, [] {}, Qt::UniqueConnection);
        },
        "unique connections require a pointer to member function");
}

} // namespace
