#pragma once

#include "logic/tours/ScreenTours.h"
#include "models/Match.h"
#include "models/MatchSummary.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class ArchiveFilterBar;
class HintCard;
class MatchCard;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

// The home screen: the active team's matches as cards under a bar of sort and
// filter chips, newest first, upcoming fixtures last, and the button that starts
// a new match. The list reads match summaries; a whole match is read only when
// one is opened, edited, shared or given a video.
class MatchArchiveScreen : public QWidget {
    Q_OBJECT
public:
    struct Routines {
        std::function<void(std::shared_ptr<Match>)> open;  // a scouted match, live
        std::function<void(std::shared_ptr<Match>)> edit;  // a match (or fixture) in the set-up
        std::function<void()> newMatch;
        // The match's video page, pushed over the window; nullptr when it cannot be shown.
        std::function<QWidget*(std::shared_ptr<Match>)> videoPage;
        // The change proposal for a followed team's match; without it the read-only
        // menu has no "suggest" entry.
        std::function<void(std::shared_ptr<Match>, QWidget* context)> suggest;
        // The drawer's areas ("data", "roster", ...): opens one over the archive and
        // runs `closed` once it is left; false when the area has no page yet.
        std::function<bool(const QString& area, std::function<void()> closed)> openArea;
        std::function<bool(const QString& area)> hasArea;
    };

    explicit MatchArchiveScreen(Routines routines, QWidget* parent = nullptr);
    ~MatchArchiveScreen() override;

    // Every match of the active team, and those the list shows, in order.
    int matchCount() const { return int(matches_.size()); }
    int shownCount() const { return int(order_.size()); }
    const MatchSummary& shownMatch(int row) const;
    QString sortMode() const { return sortMode_; }
    QString filterMode() const { return filterMode_; }
    QString teamName() const { return teamName_; }
    ArchiveFilterBar* filterBar() const { return filterBar_; }
    // The card of a shown row, built on demand (the list builds cards as they scroll in).
    MatchCard* cardAt(int row);

    void setSortMode(const QString& key);
    void setFilterMode(const QString& key);

    // A tap on the card of this shown row: opens, edits or shows the fixture.
    void openAt(int row);
    // The menu's keys for a shown row, in order ("edit", "suggest", "share", "delete").
    QStringList menuKeys(int row) const;
    void chooseMenuEntry(int row, const QString& key);
    // The video button of a shown row: the video page, or the add-video sheet.
    void handleVideoTap(int row);

    // Reads the active team's matches again.
    void refreshMatches();
    // Reads the active team's name again; a team filter that no stored match can
    // pass for it any more turns to "all".
    void reloadTeamName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    static QCoro::Task<bool> tour(QPointer<MatchArchiveScreen> screen, bool essential);

private:
    void buildBody();
    void relist();
    void buildMoreCards();
    void rebuildBottom();
    MatchCard* buildCard(int row);
    QMenu* buildMenu(int row);
    std::shared_ptr<Match> wholeMatch(int row);

    void confirmDelete(int row);
    void showExportOptions(int row);
    void exportMatchFile(const Match& match);
    void exportWorkbook(const Match& match);
    void showPlannedInfo(int row);
    void showAddVideoSheet(int row);
    void showLinkDialog(qint64 id);
    void pickLocalVideo(qint64 id);
    void saveVideoAndWatch(qint64 id, const QString& link);
    void openVideoPage(std::shared_ptr<Match> match);

    Routines routines_;
    std::vector<MatchSummary> matches_;
    std::vector<int> order_;
    QString sortMode_;
    QString filterMode_;
    QString teamName_;
    bool readOnly_ = false;

    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* bottom_ = nullptr;
    ArchiveFilterBar* filterBar_ = nullptr;
    HintCard* hint_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* noneFiltered_ = nullptr;
    std::vector<MatchCard*> cards_;  // built cards, in shown order
    QWidget* newMatchButton_ = nullptr;
    ScreenTours::Registration tours_;
};
