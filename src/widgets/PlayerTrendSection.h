#pragma once

#include "logic/players/PlayerStatsData.h"

#include <QWidget>
#include <optional>
#include <vector>

class AppLocalizations;

// The drawing area of a player's trend: the chart, the value tags of the selected
// match over it and the row of match dates under it. A press selects the match
// under it, or clears the selection when it is that match; with the keyboard the
// arrow keys move the selection and Escape clears it.
class PlayerTrendCanvas : public QWidget {
    Q_OBJECT
public:
    PlayerTrendCanvas(std::vector<PlayerMatchStat> rows, QString languageCode, QWidget* parent = nullptr);

    std::optional<int> selected() const { return selected_; }
    void setSelected(std::optional<int> index);

    // One value tag of the selected match, in canvas coordinates.
    struct Tag {
        QString text;
        QColor color;
        QRectF rect;
    };
    std::vector<Tag> tags() const;
    // The date label of each match, left to right.
    QStringList dateLabels() const { return dates_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged(std::optional<int> index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<PlayerMatchStat> rows_;
    QStringList dates_;
    std::optional<int> selected_;
};

// The trend section of a player's page: the section title, then a card with the
// legend (actions, points, errors) and the chart.
class PlayerTrendSection : public QWidget {
    Q_OBJECT
public:
    PlayerTrendSection(const PlayerStatsData& data, const AppLocalizations& texts, QWidget* parent = nullptr);

    PlayerTrendCanvas* canvas() const { return canvas_; }

private:
    PlayerTrendCanvas* canvas_ = nullptr;
};
