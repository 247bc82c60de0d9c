#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// What a spotlight step points at: a widget, or a routine that finds the widget
// when the step is measured (for a part the screen builds anew, such as a list row).
class SpotlightTarget {
public:
    SpotlightTarget() = default;
    SpotlightTarget(QWidget* widget)
        : widget_(widget)
        , fixed_(true)
    {
    } // NOLINT: a widget is a target
    SpotlightTarget(std::function<QWidget*()> find)
        : find_(std::move(find))
    {
    } // NOLINT

    // The widget as it is now; nullptr when it is gone or not built.
    QWidget* resolve() const { return fixed_ ? widget_.data() : (find_ ? find_() : nullptr); }

private:
    QPointer<QWidget> widget_;
    std::function<QWidget*()> find_;
    bool fixed_ = false;
};

// One step of a screen's coach-mark tour: the parts to outline, the card's title and
// explanation, and what to do to the screen before the parts are measured (open a
// panel, select a row ...). A step without targets explains the screen as a whole.
struct SpotlightStep {
    std::optional<SpotlightTarget> target;
    QList<SpotlightTarget> targets; // outlined together; wins over `target`
    QString title;
    QString body;
    qreal padding = 6;
    qreal radius = 12;
    std::function<void()> before;

    QList<SpotlightTarget> allTargets() const
    {
        if (!targets.isEmpty())
            return targets;
        if (target)
            return { *target };
        return {};
    }
};
