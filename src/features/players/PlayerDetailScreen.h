#pragma once

#include "logic/players/PlayerStatsData.h"
#include "logic/tours/ScreenTours.h"
#include "models/TeamPlayer.h"
#include "widgets/PartsInTurns.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class PlayerAttendanceSection;
class PlayerMatchHistory;
class PlayerSkillBreakdown;
class PlayerTrajectoryMap;
class PlayerTrendSection;
class QLabel;
class QLayout;
class QScrollArea;
class QToolButton;
class TopBar;

// One court zone of the attack grid: the zone's number in a corner and, when the
// player attacked from it, the cell coloured by the zone's efficiency with the
// percentage and the number of attacks.
class PlayerZoneCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 62;
    static constexpr QRgb kEmpty = 0xFFF1EFEA;

    PlayerZoneCell(int zone, int attacks, double efficiency, QString attacksText, QWidget* parent = nullptr);

    int zone() const { return zone_; }
    QColor fill() const;
    // The percentage and the attacks line; empty for a zone without attacks.
    QString percentText() const;
    QString attacksText() const { return attacks_ > 0 ? attacksText_ : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int zone_;
    int attacks_;
    double efficiency_;
    QString attacksText_;
};

// The statistics page of one roster player: what the active team's scouted matches
// and its calendar's attendance records say about the player, on one scrolling
// page. It reads the season once when it opens and writes nothing.
class PlayerDetailScreen : public QWidget {
    Q_OBJECT
public:
    // Pages of other areas the page leads to; a routine that is missing is not offered.
    struct Routines {
        // Suggests a change of the player's data to the owner of a followed team.
        std::function<void(QWidget* screen, const TeamPlayer& player)> suggest;
    };

    enum class State { loading, failed, empty, shown };

    static constexpr int kMaxContentWidth = 760;

    PlayerDetailScreen(TeamPlayer player, bool captain, Routines routines = {}, QWidget* parent = nullptr);

    State state() const { return state_; }
    const TeamPlayer& player() const { return player_; }
    const std::optional<PlayerStatsData>& data() const { return data_; }

    TopBar* topBar() const { return bar_; }
    QWidget* pendingMark() const { return pendingMark_; }
    QToolButton* shareButton() const { return shareButton_; }
    QToolButton* suggestButton() const { return suggestButton_; }
    // The message of the failed or empty page.
    QLabel* message() const { return message_; }
    QWidget* content() const { return content_; }
    QWidget* header() const { return header_; }
    QWidget* quickStats() const { return quickStats_; }
    QWidget* onCourt() const { return onCourt_; }
    QList<PlayerZoneCell*> zoneCells() const;
    PlayerSkillBreakdown* skills() const { return skills_; }
    PlayerTrajectoryMap* trajectoryMap() const { return trajectoryMap_; }
    PlayerTrendSection* trend() const { return trend_; }
    PlayerMatchHistory* matchHistory() const { return matchHistory_; }
    PlayerAttendanceSection* attendance() const { return attendance_; }

    // Opens the share card of the loaded season; nothing before the season is loaded.
    void showShareCard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<bool> runTour(QPointer<PlayerDetailScreen> self, bool detailed);
    void load();
    QLayout* clearBody();
    void showFailure(const QString& error);
    void showEmpty();
    void showPage();
    void updateSuggestButton();
    void fitTitle();

    QWidget* buildHeader();
    QWidget* buildQuickStats();
    QWidget* buildOnCourt();
    QWidget* buildZones();
    QWidget* buildShotMap();

    TeamPlayer player_;
    bool captain_;
    Routines routines_;
    State state_ = State::loading;
    std::optional<PlayerStatsData> data_;

    TopBar* bar_ = nullptr;
    QToolButton* suggestButton_ = nullptr;
    QWidget* pendingMark_ = nullptr;
    QToolButton* shareButton_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* quickStats_ = nullptr;
    QWidget* onCourt_ = nullptr;
    QWidget* zones_ = nullptr;
    PlayerSkillBreakdown* skills_ = nullptr;
    QWidget* shotMapSection_ = nullptr;
    PlayerTrajectoryMap* trajectoryMap_ = nullptr;
    PlayerTrendSection* trend_ = nullptr;
    PlayerMatchHistory* matchHistory_ = nullptr;
    PlayerAttendanceSection* attendance_ = nullptr;
    ScreenTours::Registration tours_;
    PartsInTurns parts_;  // the sections after the figures, a turn each
};
