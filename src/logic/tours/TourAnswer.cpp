/*
 * Copies of a TourAnswer share one state, so the value and the waiter are seen by each copy, and
 * the const methods can still record them.
 */
#include "logic/tours/TourAnswer.h"

#include <QCoreApplication>
#include <QMetaObject>

TourAnswer::TourAnswer()
    : state_(std::make_shared<State>())
{
}

void TourAnswer::deliver(bool value) const
{
    if (state_->value)
        return;
    state_->value = value;
    // Taken out of the state first, so the handle is queued once; without a waiter the value stays
    // for await_ready to find.
    const std::coroutine_handle<> waiter = std::exchange(state_->waiter, nullptr);
    if (!waiter)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool TourAnswer::delivered() const
{
    return state_->value.has_value();
}

std::optional<bool> TourAnswer::value() const
{
    return state_->value;
}

bool TourAnswer::await_ready() const noexcept
{
    return state_->value.has_value();
}

void TourAnswer::await_suspend(std::coroutine_handle<> waiter) const
{
    state_->waiter = waiter;
}

bool TourAnswer::await_resume() const
{
    return state_->value.value_or(false);
}
