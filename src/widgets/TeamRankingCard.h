#pragma once

#include "logic/players/TeamRanking.h"
#include "models/TeamProfile.h"

#include <QFrame>
#include <optional>

class AppLocalizations;
class QLabel;

// One player's line of the ranking: rank (a trophy for the first three), number
// avatar, name with the captain badge and roles, and the metric's value with its
// sample. Pressing it asks to open the player's page.
class TeamRankingRow : public QFrame {
    Q_OBJECT
public:
    using Group = TeamRankingLines::Group;

    explicit TeamRankingRow(const TeamRankingLines::Line& line, QWidget* parent = nullptr);

    const TeamPlayer& player() const { return player_; }
    std::optional<int> rank() const { return rank_; }
    Group group() const { return group_; }
    QString valueText() const;
    QString sampleText() const;   // empty when no sample line is shown
    QColor valueColor() const;
    bool showsCaptainBadge() const { return captain_; }

    static QColor trophyColor(int rank);   // gold, silver, bronze for 1 to 3

Q_SIGNALS:
    void opened(const TeamPlayer& player, bool isCaptain);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TeamPlayer player_;
    std::optional<int> rank_;
    Group group_;
    bool captain_;
    QLabel* value_ = nullptr;
    QLabel* sample_ = nullptr;
};

// The ranking of an already filtered list by one metric, in one white card: the
// ranked players, then the few-observations group and the no-data group under their
// headers. An empty list shows the no-players card instead.
class TeamRankingCard : public QFrame {
    Q_OBJECT
public:
    TeamRankingCard(const std::vector<PlayerAggregate>& aggs, const RankingMetric& metric, const TeamProfile& team,
        const AppLocalizations& texts, QWidget* parent = nullptr);
    // The same from the lines made beforehand (on the season's worker).
    TeamRankingCard(const TeamRankingLines& lines, const AppLocalizations& texts, QWidget* parent = nullptr);

    QList<TeamRankingRow*> rows() const;
    // The group headers shown, in order.
    QStringList groupHeaders() const { return headers_; }
    bool showsNoPlayers() const { return noPlayers_; }

Q_SIGNALS:
    void playerOpened(const TeamPlayer& player, bool isCaptain);

private:
    QStringList headers_;
    bool noPlayers_ = false;
};

// A bordered white card with a centred grey text, for a selection without players
// or without awards.
class RankingInfoCard : public QFrame {
    Q_OBJECT
public:
    explicit RankingInfoCard(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_ = nullptr;
};
