#pragma once

#include "logic/tours/ScreenTours.h"
#include "widgets/BackHandler.h"
#include "models/Match.h"
#include "models/MatchSummary.h"

#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QVBoxLayout>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ArchiveDrawer;
class ArchiveFilterBar;
class HintCard;
class MatchCard;
class QLabel;
class QTimer;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TopBar;

// The home screen: the active team's matches as cards under a bar of sort and
// filter chips, newest first, upcoming fixtures last, and the button that starts
// a new match. The list reads match summaries; a whole match is read only when
// one is opened, edited, shared or given a video.
//
// Several matches can be selected together, to be exported into one file or shown
// in one combined statistics table; the drawer behind the menu button leads to the
// other areas of the application.
class MatchArchiveScreen : public QWidget, public BackHandler {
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
        // The combined statistics of the selected matches, pushed over the window.
        std::function<QWidget*(std::vector<Match> matches, std::optional<int> captainNumber)> globalStats;
    };

    explicit MatchArchiveScreen(Routines routines, QWidget* parent = nullptr);
    ~MatchArchiveScreen() override;

    // Every match of the active team, and those the list shows, in order.
    int matchCount() const { return int(matches_.size()); }
    int shownCount() const { return int(order_.size()); }
    // Not every match is listed yet: matches are still being summarised after an
    // update or an older version's import (the list shows those ready and a spinner,
    // and fills in when done), or the list shows its first screenful and reads the
    // rest once that is painted.
    bool stillListing() const { return listPending_ || restPending_; }
    // The matches read before the first screenful is shown (upcoming fixtures, listed
    // last, not counted).
    static constexpr int kFirstRows = 32;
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

    // Reads the active team's matches again; with no team at all (a team list that
    // cannot be read), every stored match, rather than none.
    void refreshMatches();
    // While the match database cannot be used, the list tries it again this often.
    static constexpr int kRetryMs = 3000;
    // Reads the active team's name again; a team filter that no stored match can
    // pass for it any more turns to "all".
    void reloadTeamName();

    // Selection of several matches, by match id. Ids of matches that went meanwhile
    // may stay selected: every action reads the matches again and acts on those found.
    bool selectionMode() const { return selectionMode_; }
    const std::set<qint64>& selectedIds() const { return selected_; }
    void enterSelectionMode();
    void leaveSelectionMode();
    // Adds or removes a match; removing the last one leaves selection mode.
    void toggleSelection(qint64 id);
    // Selects exactly the matches the filters show, or nothing when they all are.
    void toggleSelectAll();
    void exportSelected();
    void openGlobalStats();
    // The export and import menu: "export" (every match), "import" (not for a
    // read-only team).
    QStringList exportImportKeys() const;
    void chooseExportImport(const QString& key);

    TopBar* topBar() const { return bar_; }
    QPushButton* globalStatsButton() const { return globalStatsButton_; }
    ArchiveDrawer* drawer() const { return drawer_; }
    // Room kept beside the match cards for a button that floats over the archive's
    // left or right edge.
    Q_INVOKABLE void setFloatingRoom(int left, int right);
    QMargins listMargins() const { return rows_ ? rows_->contentsMargins() : QMargins(); }
    void openDrawer();
    // Opens a drawer area (an entry's key, or "account") and reloads afterwards
    // what that area may have changed.
    void openArea(const QString& key);

    // Closes the open drawer, or ends the selection; false when neither is there.
    bool handleBack() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    static QCoro::Task<bool> tour(QPointer<MatchArchiveScreen> screen, bool essential);
    static QCoro::Task<bool> howToTour(QPointer<MatchArchiveScreen> screen);

private:
    void buildBody();
    void rebuildTopBar();
    void showExportImportMenu();
    // Deletes the match after the confirmation, never holding the window while
    // another program writes to the database.
    void deleteMatch(qint64 id);
    static constexpr int kFrameWaitMs = 16;
    void updateDrawer();
    void selectionChanged();
    // The active team's matches whose id is selected, in stored order.
    std::vector<Match> selectedMatches() const;
    void relist();
    // Whether the list is in the order it is read in, so the matches it shows first
    // are the first read.
    bool firstScreenfulFirst() const;
    // After a read of the matches: the fill, the rest and the retries it calls for.
    void listed();
    // Reads every match after the first screenful: on a worker, or at once (another
    // order or filter needs every match now).
    void readRestAside();
    void readRest();
    // Lists every match, keeping the cards built when they show the same.
    void takeRest(std::vector<MatchSummary> whole);
    // Whether the list is scrolled so near its end (kCardsAhead pixels) that it
    // builds the next batch of cards.
    bool scrolledNearTheEnd() const;
    static constexpr int kCardsAhead = 400;
    // Builds cards one by one until they cover the list's window.
    void fillList();
    // The next batch, as the list is scrolled towards its end.
    void buildMoreCards();
    void appendCard();
    void rebuildBottom();
    MatchCard* buildCard(int row);
    QMenu* buildMenu(int row);
    std::shared_ptr<Match> wholeMatch(int row);

    void confirmDelete(int row);
    void showPlannedInfo(int row);
    void openVideoPage(std::shared_ptr<Match> match);

    Routines routines_;
    std::vector<MatchSummary> matches_;
    bool listPending_ = false;
    bool fillAfterPaint_ = false;
    bool restPending_ = false;     // only the first screenful is read
    bool restAfterPaint_ = false;  // the rest is read once that is painted
    int listing_ = 0;              // the newest read; a read of the rest gives way to a newer one
    std::shared_ptr<std::atomic_bool> restStop_ = std::make_shared<std::atomic_bool>(false);
    std::vector<int> order_;
    QString sortMode_;
    QString filterMode_;
    QString teamName_;
    QString displayName_;
    std::optional<int> captainNumber_;
    bool readOnly_ = false;
    bool selectionMode_ = false;
    std::set<qint64> selected_;

    QVBoxLayout* column_ = nullptr;
    TopBar* bar_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QToolButton* exportSelectedButton_ = nullptr;
    QPushButton* globalStatsButton_ = nullptr;
    ArchiveDrawer* drawer_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* bottom_ = nullptr;
    ArchiveFilterBar* filterBar_ = nullptr;
    HintCard* hint_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QPair<int, int> floatingRoom_ { 0, 0 };
    QWidget* noneFiltered_ = nullptr;
    QTimer* retry_ = nullptr;
    std::vector<MatchCard*> cards_;  // built cards, in shown order
    QWidget* newMatchButton_ = nullptr;
    ScreenTours::Registration tours_;
};
