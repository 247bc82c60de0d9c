#pragma once

#include "app/MainFlowScreens.h"
#include "widgets/BackHandler.h"

#include <QWidget>
#include <functional>
#include <memory>

class MainNavigationScreen;
class OpenMatch;
class QLabel;
class QStackedWidget;
class QToolButton;
class ScoutingNotices;
struct VolleyballAction;

// The pages of the live-match page that other areas provide: the live scouting
// tab, the statistics table and the action list. Each gets the page, through
// which it reaches the shared match and reports changes.
struct LivePages {
    std::function<QWidget*(MainNavigationScreen& page)> scouting;
    std::function<QWidget*(MainNavigationScreen& page)> stats;
    std::function<QWidget*(MainNavigationScreen& page)> actionList;

    static LivePages standard();
};

// The live-match page: a top bar with the match's title, and two tabs over one
// match held in memory, live scouting and the statistics table (only the
// statistics, with the action list in the top bar, while the active team is a
// read-only copy). Both tabs stay alive when the other is shown.
//
// Esc never leaves a live match, on either tab: on the scouting tab it is the key
// that takes back a mistyped number, and a scout who reaches for it out of habit
// must not lose the match. The back arrow, Alt+Left and the mouse's back button
// leave it.
class MainNavigationScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    enum Tab { scoutingTab = 0, statsTab = 1 };

    MainNavigationScreen(LiveRoutines routines, LivePages pages, QWidget* parent = nullptr);

    std::shared_ptr<Match> match() const { return routines_.match; }
    // The one owner of the page's match: every tab stores and announces through it.
    const std::shared_ptr<OpenMatch>& owner() const { return routines_.owner; }
    bool isReadOnly() const { return readOnly_; }
    int currentTab() const;
    void selectTab(int tab);
    QWidget* page(int tab) const;
    QString title() const;

    // A new action joins the shared match, is stored and both tabs are told. False
    // when the match refused it (no such player).
    bool recordAction(const VolleyballAction& action);
    // A change a tab stored by itself (the statistics' corrections and objectives).
    void notifyMatchChanged();
    // The scouting tab's edit control: asks, then goes to the set-up.
    void requestEdit();
    // Leaves for the archive (the top bar's back arrow, or a back request).
    void requestExit();
    bool handleBack() override;
    // Opens the action list as a new page.
    void openActionList();
    // Room kept free beside the tabs' edges for a button floating over them.
    Q_INVOKABLE void setFloatingRoom(int left, int right);

Q_SIGNALS:
    // The shared match changed (the owner announced it); tabs showing it refresh.
    void matchChanged();
    // The page is about to be left for the archive: tabs finish what they hold
    // (the scouting tab closes the set in progress).
    void leaving();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Esc typed on the page while nothing over it (a dialog, a menu, a tour's card)
    // takes it.
    bool isEscForThePage(QObject* receiver, const QEvent* event) const;
    void keepNoticesAboveBottomBar(bool shown);
    void keepNoticesWithPage();
    QWidget* buildTopBar();
    QWidget* buildBottomBar();
    void refreshTabButtons();

    LiveRoutines routines_;
    LivePages pages_;
    bool readOnly_;
    ScoutingNotices* saveWarnings_ = nullptr;
    QLabel* title_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* scouting_ = nullptr;
    QWidget* stats_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QToolButton* scoutingButton_ = nullptr;
    QToolButton* statsButton_ = nullptr;
};
