/*
 * Lays a coach-mark overlay over the context's window and waits for its answer.
 */
#include "widgets/SpotlightTour.h"

#include "widgets/SpotlightOverlay.h"

#include <QWidget>

QCoro::Task<bool> SpotlightTour::show(QWidget* context, QList<SpotlightStep> steps, QString sectionLabel)
{
    if (steps.isEmpty())
        co_return true;
    if (!context || !context->window())
        co_return false;
    auto* overlay = new SpotlightOverlay(
        std::move(steps), std::move(sectionLabel), context->window(), SpotlightOverlay::defaultTimings());
    // Copied before the start, since the overlay deletes itself once closed.
    const TourAnswer answer = overlay->answer();
    overlay->start();
    co_return co_await answer;
}
