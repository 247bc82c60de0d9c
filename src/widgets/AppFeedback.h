#pragma once

#include "widgets/FeedbackKind.h"

#include <QString>
#include <chrono>

class QWidget;

// The one way a screen reports how an operation went: a dark card floating at the
// bottom of the window that replaces whatever notice is visible. Nothing happens
// when the widget has no notice host above it.
class AppFeedback {
public:
    static constexpr std::chrono::milliseconds kShortDuration{3000};  // success and info
    static constexpr std::chrono::milliseconds kLongDuration{6000};   // problem

    static void success(const QWidget* context, const QString& message);
    static void problem(const QWidget* context, const QString& message);
    static void info(const QWidget* context, const QString& message);
    static void show(const QWidget* context, FeedbackKind kind, const QString& message);

    static std::chrono::milliseconds durationOf(FeedbackKind kind);
};
