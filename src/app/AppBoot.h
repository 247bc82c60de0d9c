#pragma once

#include "app/StartupStep.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

class BusySpinner;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;
class StartupSequence;

// The window's content while the application starts: a spinner over a plain
// background, with a note and a restart control once start-up takes unusually
// long, then the application shell for good. The shell opens whether start-up
// succeeded or failed.
class AppBoot : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSlowStartDelay{8000};

    using StepsFactory = std::function<std::vector<StartupStep>()>;
    using ShellFactory = std::function<QWidget*(QWidget* parent)>;

    // `darkPlatform`: the platform's brightness, read before any theme exists.
    AppBoot(StepsFactory steps, ShellFactory shell, bool darkPlatform = false,
            std::chrono::milliseconds slowDelay = kSlowStartDelay, QWidget* parent = nullptr);
    ~AppBoot() override;

    bool isReady() const { return ready_; }
    bool isSlow() const { return slow_; }
    QWidget* shell() const { return shell_; }
    // Starts the start-up; again from the restart control. A start-up still
    // running is abandoned first, so two start-ups never run side by side.
    void start();

Q_SIGNALS:
    void becameReady();
    void slowChanged(bool slow);

private:
    void setSlow(bool slow);
    void completed(bool failed, const QString& error);
    void retranslate();

    StepsFactory steps_;
    ShellFactory makeShell_;
    std::chrono::milliseconds slowDelay_;
    bool ready_ = false;
    bool slow_ = false;
    QTimer* slowTimer_;
    QPointer<StartupSequence> running_;
    QPointer<QWidget> shell_;

    QStackedLayout* stack_;
    QWidget* bootView_;
    BusySpinner* spinner_;
    QWidget* slowNote_;
    QLabel* slowTitle_;
    QLabel* slowBody_;
    QPushButton* restart_;
};
