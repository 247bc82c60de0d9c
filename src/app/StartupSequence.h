#pragma once

#include "app/StartupStep.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QTimer;

// Runs start-up steps one after the other, each guarded and logged, and reports
// the end once. Deleting the sequence abandons it: results that arrive later are
// ignored and no further step starts.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    explicit StartupSequence(std::vector<StartupStep> steps, QObject* parent = nullptr);

    void start();
    bool isRunning() const { return running_; }
    bool isFinished() const { return finished_; }
    // The step being waited for, or -1.
    int currentStep() const { return running_ ? current_ : -1; }

Q_SIGNALS:
    // The start-up ended; `failed` with the error of an unguarded step.
    void finished(bool failed, const QString& error);

private:
    void runStep(int index);
    void stepEnded(int index, quint64 token, const StepResult& result);
    void stepTimedOut(int index, quint64 token);
    void finish(const std::optional<QString>& error);

    std::vector<StartupStep> steps_;
    int current_ = -1;
    quint64 token_ = 0;  // identifies the wait in progress; a stale result carries an old token
    bool running_ = false;
    bool finished_ = false;
    QTimer* timeout_;
};
