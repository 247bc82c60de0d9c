/*
 * Runs a list of startup steps one after another on the event loop's thread of control, logging
 * their output to the console. An awaited step holds the sequence until it reports through its
 * callback or its timeout fires; other steps are launched and the next one follows at once. Index
 * and token together identify the current run, so late or repeated reports are dropped. The
 * sequence runs once and ends with a single finished signal.
 */
#include "app/StartupSequence.h"

#include "platform/ConsoleLog.h"

#include <QTimer>
#include <exception>

namespace {

// Converts to fractional seconds, so 1500 ms reads as "1.5 s".
QString timeoutError(std::chrono::milliseconds limit)
{
    return QStringLiteral("tempo scaduto dopo %1 s").arg(double(limit.count()) / 1000.0);
}

void writeLines(const QStringList& lines)
{
    for (const QString& line : lines)
        ConsoleLog::write(line);
}

} // namespace

StartupSequence::StartupSequence(std::vector<StartupStep> steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), timeout_(new QTimer(this))
{
    timeout_->setSingleShot(true);
}

void StartupSequence::start()
{
    if (running_ || finished_)
        return;
    running_ = true;
    runStep(0);
}

void StartupSequence::runStep(int index)
{
    if (index >= int(steps_.size())) {
        finish(std::nullopt);
        return;
    }
    current_ = index;
    const quint64 token = ++token_;
    const StartupStep& step = steps_[size_t(index)];
    if (!step.run) {
        runStep(index + 1);
        return;
    }

    // An awaited callback may outlive this object, so it holds a guarded pointer and does nothing
    // once the object is gone.
    QPointer<StartupSequence> self(this);
    StartupStep::Done done;
    if (step.awaited) {
        done = [self, index, token](StepResult result) {
            if (self)
                self->stepEnded(index, token, result);
        };
        // Armed before the step runs, so a step that reports synchronously still stops its own
        // timer.
        if (step.timeout) {
            timeout_->disconnect();
            connect(timeout_, &QTimer::timeout, this, [this, index, token] { stepTimedOut(index, token); });
            timeout_->start(int(step.timeout->count()));
        }
    } else {
        // Left running: only its own outcome is written when it comes.
        const QString prefix = step.failurePrefix;
        done = [prefix](StepResult result) {
            if (result.error)
                ConsoleLog::write(prefix + *result.error);
            else
                writeLines(result.lines);
        };
    }

    try {
        step.run(done);
    } catch (const std::exception& error) {
        done(StepResult::failed(QString::fromUtf8(error.what())));
    } catch (...) {
        done(StepResult::failed(QStringLiteral("errore sconosciuto")));
    }

    if (!step.awaited && self && running_ && current_ == index && token_ == token)
        runStep(index + 1);
}

void StartupSequence::stepEnded(int index, quint64 token, const StepResult& result)
{
    if (!running_ || index != current_ || token != token_)
        return;  // a step that already timed out, or a sequence that moved on
    timeout_->stop();
    // Retires the token before logging, so a second report from the same step is ignored.
    ++token_;
    const StartupStep& step = steps_[size_t(index)];
    if (result.error) {
        // Only an unguarded step's error ends the sequence; a guarded one is logged and skipped.
        if (!step.guarded) {
            finish(result.error);
            return;
        }
        ConsoleLog::write(step.failurePrefix + *result.error);
    } else {
        writeLines(result.lines);
    }
    runStep(index + 1);
}

// A timeout never aborts the sequence, even for an unguarded step.
void StartupSequence::stepTimedOut(int index, quint64 token)
{
    if (!running_ || index != current_ || token != token_)
        return;
    ++token_;
    const StartupStep& step = steps_[size_t(index)];
    if (!step.timeoutLine.isEmpty())
        ConsoleLog::write(step.timeoutLine);
    else
        ConsoleLog::write(step.failurePrefix + timeoutError(*step.timeout));
    runStep(index + 1);
}

void StartupSequence::finish(const std::optional<QString>& error)
{
    // State is settled before the signal, so a slot calling start() gets an immediate return.
    running_ = false;
    finished_ = true;
    current_ = -1;
    timeout_->stop();
    Q_EMIT finished(error.has_value(), error.value_or(QString()));
}
