#pragma once

#include "models/MatchSummary.h"
#include "widgets/BottomSheet.h"

class QLabel;

// What a read-only team sees of a fixture: its title, its date and, when the
// calendar event it comes from names the gym, where it is played. No buttons.
class PlannedMatchSheet : public BottomSheet {
    Q_OBJECT
public:
    PlannedMatchSheet(const MatchSummary& match, QWidget* parent);

    // "Where: gym · address" from the match's calendar event; empty when the event
    // is gone, names no place or the calendar cannot be read.
    static QString placeLine(const MatchSummary& match, const QString& whereLabel);

    QLabel* placeLabel() const { return place_; }

private:
    QLabel* place_ = nullptr;
};
