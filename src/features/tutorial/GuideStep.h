#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Builds one frame of a page's example, ready to be shown.
using GuideFrame = std::function<QWidget*()>;

// One page of an illustrated guide: its heading, its explanation and the frames of
// its example, shown one at a time.
struct GuideStep {
    QString title;
    QString body;
    QList<GuideFrame> frames;
};
