#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// What one start-up step reports when it ends.
struct StepResult {
    std::optional<QString> error;  // set when the step failed
    QStringList lines;             // console lines of a step that succeeded

    static StepResult ok(QStringList lines = {}) { return {std::nullopt, std::move(lines)}; }
    static StepResult failed(QString error) { return {std::move(error), {}}; }
};

// One step of the start-up. `run` starts the work and reports once through
// `done`, at once or later; a step that never reports hangs the start-up unless it
// has a time-out. Throwing from `run` counts as a failure.
struct StartupStep {
    using Done = std::function<void(StepResult)>;

    QString name;
    std::function<void(Done)> run;
    // After this long the start-up goes on without the step, which is not
    // cancelled: a late result still changes whatever the step changes.
    std::optional<std::chrono::milliseconds> timeout;
    QString timeoutLine;    // written when the time runs out; empty: the failure line
    QString failurePrefix;  // written before the error text of a failed step
    bool guarded = true;    // false: a failure ends the start-up with that error
    bool awaited = true;    // false: started, and the start-up goes on at once
};
