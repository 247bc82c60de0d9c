#pragma once

// How an operation went, as `AppFeedback` reports it.
enum class FeedbackKind { success, problem, info };
