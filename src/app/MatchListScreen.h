#pragma once

#include "app/MainFlowScreens.h"
#include "models/MatchSummary.h"
#include "logic/tours/ScreenTours.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QVBoxLayout;

// The archive state's screen until the full match archive is part of the
// application: the active team's matches by title and date (a tap opens one
// live) and the button that starts a new match. It holds the matches' summaries;
// the whole match is read when one is opened.
class MatchListScreen : public QWidget {
    Q_OBJECT
public:
    MatchListScreen(ArchiveRoutines routines, QWidget* parent = nullptr);

    int matchCount() const { return int(matches_.size()); }
    // Opens the match at this position as a tap on its row would.
    void openAt(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The archive's coach-mark tour over the parts this screen has (a match card, the
    // new-match button), registered as "archive", "archive:detail" and, with the
    // new-match step only, "archive:essential" while the screen exists. False when
    // the tour was skipped or the screen closed.
    static QCoro::Task<bool> tour(QPointer<MatchListScreen> screen, bool essential);

private:
    QWidget* buildRow(int index);

    ArchiveRoutines routines_;
    std::vector<MatchSummary> matches_;
    QWidget* firstRow_ = nullptr;
    QWidget* newMatchButton_ = nullptr;
    ScreenTours::Registration tours_;
};
