#include "app/AppLook.h"
#include "core/Ids.h"
#include "features/data_management/BackupCard.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TourPause.h"
#include "logic/tours/ScreenTours.h"
#include "logic/tours/TourRequest.h"
#include "platform/BackgroundWork.h"
#include "support/CaseProgress.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>
#include <QThreadPool>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// Several cases share a process when ctest runs them in batches: each case is still held to
// the time a case may take, and one that hangs is named before the process ends.
class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit CaseWatchdog(int seconds)
        : limit_(seconds)
        , thread_([this] { watch(); })
    {
    }

    ~CaseWatchdog() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        {
            std::lock_guard lock(mutex_);
            current_ = std::string(info.test_suite_name()) + '.' + info.name();
            deadline_ = std::chrono::steady_clock::now() + limit_;
            armed_ = true;
        }
        wake_.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

    void madeProgress()
    {
        std::lock_guard lock(mutex_);
        if (armed_)
            deadline_ = std::chrono::steady_clock::now() + limit_;
    }

    static inline CaseWatchdog* running = nullptr;

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (!armed_) {
                wake_.wait(lock);
            } else if (const auto deadline = deadline_;
                       wake_.wait_until(lock, deadline) == std::cv_status::timeout && armed_
                       && std::chrono::steady_clock::now() >= deadline_) {
                std::fprintf(stderr, "\n[  TIMEOUT ] %s ran longer than %lld s\n", current_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string current_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// Cases of a batch share the process: each starts from what a fresh process holds. The
// modes and registries that live for the process go back to their start, and what a case
// left on screen is put away (hidden, not deleted: whoever made it may still own it).
class FreshProcessState : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // The shared pool's idle threads go too: a later case that forks would otherwise hand
        // its work to threads its child process does not have, and wait for them forever.
        QThreadPool::globalInstance()->waitForDone();
        BackupCard::workers()->waitForDone();
        BackgroundWork::pool().waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                widget->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReadOnlyMode::resetForTests();
        DemoMode::resetForTests();
        PersistenceHealth::resetForTests();
        TourPause::resetForTests();
        TourRequest::resetForTests();
        ScreenTours::resetForTests();
        CloudSyncService::resetForTests();
        SessionService::resetForTests();
        PresenceService::resetForTests();
        QLocale::setDefault(startLocale_);
        // QTest's double click on a widget sends the double-click press and no release, and
        // QTest then counts the button as held: every later move would be a drag, and no
        // widget of the next case would ever see the pointer come over it.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
    }

    // Short suites share a process too: whatever a suite of any fixture left in the process's
    // registries, look or id counters, the next suite starts without it.
    void OnTestSuiteEnd(const ::testing::TestSuite&) override
    {
        VkTestState::restoreProcessDefaults();
        Ids::resetSequences();
        if (qApp->styleSheet() != startStyleSheet_)
            qApp->setStyleSheet(startStyleSheet_);
        if (QApplication::font() != startFont_)
            QApplication::setFont(startFont_);
        if (QGuiApplication::layoutDirection() != startDirection_)
            QGuiApplication::setLayoutDirection(startDirection_);
    }

private:
    const QLocale startLocale_;
    const QString startStyleSheet_ = qApp->styleSheet();
    const QFont startFont_ = QApplication::font();
    const Qt::LayoutDirection startDirection_ = QGuiApplication::layoutDirection();
};

// A thread of Qt's frees its thread data on its way out, after the last wait() for it has
// returned. A process that ends meanwhile leaves that data reachable only from the dying
// thread's own storage, which the leak scan here does not search (see LSAN_OPTIONS), and
// it is reported as a leak of 152 bytes. The pools' threads were told to end at the last
// case's end: the process waits until they are gone.
int pooledThreadsAlive()
{
    int alive = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
            ++alive;
    }
    return alive;
}

void waitForPooledThreadsToEnd()
{
    QThreadPool::globalInstance()->waitForDone();
    BackupCard::workers()->waitForDone();
    BackgroundWork::pool().waitForDone();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pooledThreadsAlive() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What ctest takes as "skipped" for a batch: every case that ran skipped and none failed.
constexpr int kAllSkippedExitCode = 77;

} // namespace

void vktest::caseMadeProgress()
{
    if (CaseWatchdog::running)
        CaseWatchdog::running->madeProgress();
}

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
    // gtest owns what it is given and deletes it when the process ends, also through an
    // exit() inside a case (a death test's child): the listeners live on the heap. A
    // normal end takes them back first, as the state they restore dies with `app`.
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* freshState = new FreshProcessState;
    listeners.Append(freshState);
    CaseWatchdog* watchdog = nullptr;
    if (const int seconds = qEnvironmentVariableIntValue("VK_TEST_CASE_TIMEOUT"); seconds > 0) {
        watchdog = new CaseWatchdog(seconds);
        listeners.Append(watchdog);
        CaseWatchdog::running = watchdog;
    }
    const int result = RUN_ALL_TESTS();
    delete listeners.Release(freshState);
    if (watchdog) {
        CaseWatchdog::running = nullptr;
        delete listeners.Release(watchdog);
    }
    waitForPooledThreadsToEnd();
    const auto* unit = ::testing::UnitTest::GetInstance();
    if (result == 0 && unit->test_to_run_count() > 0 && unit->skipped_test_count() == unit->test_to_run_count())
        return kAllSkippedExitCode;
    return result;
}
