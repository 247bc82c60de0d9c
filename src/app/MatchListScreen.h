#pragma once

#include "app/MainFlowScreens.h"
#include "models/MatchSummary.h"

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

private:
    QWidget* buildRow(int index);

    ArchiveRoutines routines_;
    std::vector<MatchSummary> matches_;
};
