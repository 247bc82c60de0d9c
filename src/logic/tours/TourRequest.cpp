/*
 * Keeps one process-wide request that the static methods read and change.
 */
#include "logic/tours/TourRequest.h"

TourRequest* TourRequest::instance()
{
    static TourRequest request;
    return &request;
}

int TourRequest::tick()
{
    return instance()->tick_;
}

std::optional<QString> TourRequest::pendingChapter()
{
    return instance()->pendingChapter_;
}

void TourRequest::ask(const std::optional<QString>& chapter)
{
    TourRequest* self = instance();
    // Stored before the signal, so a directly connected slot already reads the new chapter.
    self->pendingChapter_ = chapter;
    ++self->tick_;
    Q_EMIT self->tickChanged(self->tick_);
}

void TourRequest::resetForTests()
{
    TourRequest* self = instance();
    // Emits no signal, so listeners are not told of the reset.
    self->tick_ = 0;
    self->pendingChapter_.reset();
}
