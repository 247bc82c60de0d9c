#pragma once

#include "logic/players/PlayerComparison.h"
#include "logic/players/PlayerStatsData.h"
#include "models/TeamPlayer.h"

#include <QColor>
#include <QFrame>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;
class TopBar;

// The radar of the two players' effectiveness per skill: one axis per skill, the
// left player's shape under the right one's.
class PlayerRadar : public QWidget {
    Q_OBJECT
public:
    PlayerRadar(QStringList axes, std::vector<double> left, std::vector<double> right, QWidget* parent = nullptr);
    // Wide enough for the longest axis label beside the outer ring, 260 at least.
    QSize sizeHint() const override;
    int axisCount() const { return int(axes_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QStringList axes_;
    std::vector<double> left_;
    std::vector<double> right_;
};

// One compared figure: the left value, the label, the right value; the better side
// is marked. A bar row adds two bars that meet in the middle.
class PlayerCompareRow : public QWidget {
    Q_OBJECT
public:
    PlayerCompareRow(const QString& label, const QString& left, const QString& right, playercompare::Side better,
        std::optional<std::pair<double, double>> bars, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QString leftText() const { return left_; }
    QString rightText() const { return right_; }
    playercompare::Side better() const { return better_; }
    bool hasBars() const { return bars_.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString left_;
    QString right_;
    playercompare::Side better_;
    std::optional<std::pair<double, double>> bars_; // lengths as fractions of their half
};

// Two roster players side by side over the active team's season: general figures,
// the radar of their skills, where their points come from, one card per skill and
// their training attendance. The player picked first stands on the left.
class PlayerComparisonScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kLeft = 0xFF1E88E5;
    static constexpr QRgb kRight = 0xFFF9A825;

    PlayerComparisonScreen(TeamPlayer left, TeamPlayer right, QWidget* parent = nullptr);

    bool loaded() const { return loaded_; }
    QLabel* message() const { return message_; }
    PlayerRadar* radar() const { return radar_; }
    // The cards shown, by object name ("cmpGeneral", "cmpPoints", "cmpSkill0".."cmpSkill3", "cmpAttendance").
    QWidget* card(const QString& name) const;
    QList<PlayerCompareRow*> rowsOf(const QString& cardName) const;

private:
    void load();
    void showSeasons(const PlayerStatsData& left, const PlayerStatsData& right);

    TeamPlayer left_;
    TeamPlayer right_;
    bool loaded_ = false;
    TopBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* content_ = nullptr;
    PlayerRadar* radar_ = nullptr;
};
