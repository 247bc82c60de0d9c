#pragma once

#include "core/MatchEnums.h"
#include "logic/players/RatingTally.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <vector>

class AppLocalizations;
class AlertDialog;
struct PlayerStatsData;

// The efficiency of one skill as a bar from the centre: green to the right for 0
// and above, red to the left below 0, as long as the efficiency's size (at most
// half the width).
class PlayerEfficiencyBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 16;

    explicit PlayerEfficiencyBar(double efficiency, QWidget* parent = nullptr);

    // The filled part for a bar of the given width (empty at 0).
    static QRectF fill(double efficiency, qreal width);
    static QColor color(double efficiency);
    double efficiency() const { return efficiency_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double efficiency_;
};

// A skill's ratings as one rounded bar split by share, in rating order.
class PlayerRatingBar : public QWidget {
    Q_OBJECT
public:
    explicit PlayerRatingBar(const RatingTally& counts, QWidget* parent = nullptr);

    struct Segment {
        Evaluation rating;
        QRectF rect;
    };
    std::vector<Segment> segments(qreal width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RatingTally counts_;
};

// The "by skill" section of a player's page: for each skill with actions (serve,
// reception, attack, block) a card with its rating bar, legend and figures, after
// a comparison of the skills' efficiencies when there are two skills or more.
// Efficiency, effectiveness and negativity explain themselves in a dialog when
// tapped.
class PlayerSkillBreakdown : public QWidget {
    Q_OBJECT
public:
    PlayerSkillBreakdown(const PlayerStatsData& data, const AppLocalizations& texts, QWidget* parent = nullptr);

    // Opens the dialog that writes a figure as its fraction.
    static AlertDialog* showFormula(QWidget* context, const QString& title, const QString& numerator,
        const QString& denominator, const QString& note);
};
