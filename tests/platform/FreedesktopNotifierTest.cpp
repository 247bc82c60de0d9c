/*
 * Runs the desktop notifier against a real dbus-daemon started for each test, with a double in the
 * place of the notification server. The fixture opens one connection for the server and one for
 * the application; startServer puts the double on the bus only when a test asks, so the time
 * before a server exists can be checked too. Notify calls travel from the notifier to the double,
 * which records and answers them, and clicks come back as signals. Recording a call and taking in
 * its answer are separate moments, so tests wait for whichever one they depend on.
 */
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/ScheduleService.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/TimedNotifications.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// A session bus of the test's own, on a socket in a temporary folder.
class PrivateSessionBus {
public:
    // Writes a configuration, starts the daemon on it and reads the address it prints. The folder
    // must exist already, as both the configuration and the socket go into it. The address may be
    // used only after this returned true.
    bool start(const QString& folder)
    {
        QFile config(folder + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The policy lets any connection own any name, which is what allows a test to claim the
        // notification service's name.
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(folder)
                         .toUtf8());
        // Closing flushes the buffered text; the daemon must find the configuration complete when
        // it starts.
        config.close();
        // With --nofork the daemon stays this process's own child, so the destructor can end it.
        // --print-address=1 sends the address to standard output, where it is read below.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000))
            return false;
        // Output may arrive in pieces, so it waits for a complete line; each wait gives up after
        // five seconds.
        while (!daemon_.canReadLine()) {
            if (!daemon_.waitForReadyRead(5000))
                return false;
        }
        address = QString::fromUtf8(daemon_.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateSessionBus()
    {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
    }

    QString address;

private:
    QProcess daemon_;
};

// The desktop's notification server, as far as the application talks to it.
class NotificationServerDouble : public QDBusVirtualObject {
public:
    // Announces markup by default, so bodies are expected escaped. A test that wants a plain text
    // server replaces the list before startServer.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    QList<QVariantList> received;  // the arguments of every Notify call
    // The id given to the latest notification; the first one gets 1.
    uint lastId = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String(FreedesktopNotifier::kInterface))
            return false;
        if (message.member() == QLatin1String("Notify")) {
            // Recorded before the reply is sent: a test that sees the call here can't assume that
            // the notifier knows its id yet.
            received << message.arguments();
            return connection.send(message.createReply(QVariant::fromValue(++lastId)));
        }
        if (message.member() == QLatin1String("GetCapabilities"))
            return connection.send(message.createReply(capabilities));
        return false;
    }
};

class FreedesktopNotifierTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(bus_.start(folder_.path())) << "dbus-daemon (Debian package dbus-daemon) could not be started";
        server_ = QDBusConnection::connectToBus(bus_.address, QStringLiteral("vk-test-server"));
        app_ = QDBusConnection::connectToBus(bus_.address, QStringLiteral("vk-test-app"));
        ASSERT_TRUE(server_.isConnected());
        ASSERT_TRUE(app_.isConnected());
    }
    void TearDown() override
    {
        // The reset comes first, while the connections used by the installed facility are still
        // open. The double is taken off the bus before the fixture destroys it.
        NotificationService::resetForTests();
        server_.unregisterObject(QString::fromLatin1(FreedesktopNotifier::kPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("vk-test-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("vk-test-app"));
        VkTest::TearDown();
    }

    // Every call the notifier made has its answer taken in: each waits in a watcher of
    // its own, gone once the answer is read.
    static bool answered(const FreedesktopNotifier& notifier)
    {
        return uitest::waitUntil([&] { return notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty(); });
    }

    void startServer()
    {
        // The object is registered before the name is claimed, so whoever sees the service appear
        // can already reach the object.
        ASSERT_TRUE(server_.registerVirtualObject(QString::fromLatin1(FreedesktopNotifier::kPath), &double_));
        ASSERT_TRUE(server_.registerService(QString::fromLatin1(FreedesktopNotifier::kService)));
    }

    // Members are destroyed in reverse order: the daemon is stopped before the folder holding its
    // socket is removed.
    QTemporaryDir folder_;
    PrivateSessionBus bus_;
    // QDBusConnection has no default constructor; these placeholders are replaced in SetUp.
    QDBusConnection server_{QString()};
    QDBusConnection app_{QString()};
    NotificationServerDouble double_;
};

TEST_F(FreedesktopNotifierTest, AScheduledReminderReachesTheDesktopWithItsTitleAndBody)
{
    AppLocale::adopt(QStringLiteral("en"));
    auto notifier = std::make_shared<FreedesktopNotifier>(app_);
    NotificationService::setFacility(std::make_unique<TimedNotifications>(notifier, 20ms));
    EXPECT_FALSE(NotificationService::requestPermissions()) << "no server on the bus yet";
    startServer();
    ASSERT_TRUE(NotificationService::requestPermissions());

    // Ten in the morning lies before the 18:30 session, so both of its notifications are still to
    // come when they are scheduled.
    clock().setMicros(DateTime::fromParts(2025, 3, 1, 10).toMicrosSinceEpoch());
    ScheduleEvent e;
    e.id = QStringLiteral("e1");
    e.type = EventType::training;
    e.date = DateTime::fromParts(2025, 3, 1);
    e.startTime = QStringLiteral("18:30");
    e.gymName = QStringLiteral("Palestra <Nord> & Sud");
    ASSERT_EQ(ScheduleService::saveAll({e}), WriteResult::saved);
    bool armed = false;
    NotificationService::rescheduleAll([&armed] { armed = true; });
    ASSERT_TRUE(uitest::waitUntil([&armed] { return armed; }));
    EXPECT_EQ(NotificationService::pendingCount(), 2);  // the session, and its attendance afterwards

    // An hour before the start the session's reminder is due but the attendance one is not, so the
    // pending count goes from 2 to 1.
    clock().setMicros(DateTime::fromParts(2025, 3, 1, 17, 30).toMicrosSinceEpoch());
    ASSERT_TRUE(uitest::waitUntil([&] { return double_.received.size() == 1; }));
    const QVariantList args = double_.received.first();
    // The indexes follow Notify's argument order: 0 is the application's name, 3 the title, 4 the
    // body and 5 the actions.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("Volley KELM"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("Training at 18:30"));
    // The server reads markup: the gym's name must reach it as text.
    EXPECT_EQ(args[4].toString(), QStringLiteral("Palestra &lt;Nord&gt; &amp; Sud"));
    EXPECT_EQ(NotificationService::pendingCount(), 1);

    NotificationService::showTest();
    ASSERT_TRUE(uitest::waitUntil([&] { return double_.received.size() == 2; }));
    EXPECT_EQ(double_.received[1][3].toString(), QStringLiteral("Test notification 🏐"));
    EXPECT_EQ(double_.received[1][4].toString(), QStringLiteral("Volley KELM notifications are working correctly."));
}

TEST_F(FreedesktopNotifierTest, PlainTextServersGetTheBodyAsWrittenAndOnlyOurClicksCount)
{
    double_.capabilities = {QStringLiteral("body"), QStringLiteral("actions")};
    startServer();
    FreedesktopNotifier notifier(app_);
    notifier.setOpenLabel(QStringLiteral("Apri"));
    QSignalSpy activated(&notifier, &FreedesktopNotifier::activated);
    ASSERT_TRUE(notifier.reachable());
    // Whether the body must be escaped depends on this answer, so it has to be in before notify is
    // called.
    ASSERT_TRUE(answered(notifier));  // the server's capabilities
    ASSERT_TRUE(notifier.notify(QStringLiteral("T"), QStringLiteral("A & B")));
    ASSERT_TRUE(uitest::waitUntil([&] { return double_.received.size() == 1; }));
    EXPECT_EQ(double_.received[0][4].toString(), QStringLiteral("A & B"));
    // Actions are sent as pairs of key and label; the key "default" is the one the clicks below
    // carry.
    EXPECT_EQ(double_.received[0][5].toStringList(), (QStringList{"default", "Apri"}));
    ASSERT_TRUE(answered(notifier));  // the server's id for it

    // The signal names no receiver, so it reaches every listener on the bus and the notifier has
    // to tell its own notifications by their id.
    auto click = [&](uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(FreedesktopNotifier::kPath),
                                                         QString::fromLatin1(FreedesktopNotifier::kInterface),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        ASSERT_TRUE(server_.send(signal));
    };
    click(double_.lastId + 40);  // another application's notification
    // That nothing happens can't be waited for, so the events get a fixed time to arrive before
    // the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(activated.count(), 0);
    click(double_.lastId);
    ASSERT_TRUE(uitest::waitUntil([&] { return activated.count() == 1; }));
}

} // namespace
