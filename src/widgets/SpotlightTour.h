#pragma once

#include "widgets/SpotlightStep.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QWidget;

// Runs a coach-mark tour over the window of `context`: true when the user pressed
// Next on the last step, false on Skip or any other way out (a back request, the
// window closing). No steps: true at once, nothing shown. The section label is the
// calling tour's (shown in capitals on the card).
class SpotlightTour {
public:
    static QCoro::Task<bool> show(QWidget* context, QList<SpotlightStep> steps, QString sectionLabel);
};
