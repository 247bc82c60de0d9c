#pragma once

#include <QWidget>
#include <vector>

// The six on court at a glance, as the lineup bar shows them: the front row (zones
// 4, 3, 2) over the back row (zones 5, 6, 1), each zone with its player's shirt
// number; a libero's zone is purple and the server's zone is ringed in green.
class LineupBarCourt : public QWidget {
    Q_OBJECT
public:
    struct Zone {
        QString number; // shirt number, "?" for an id that names no match player
        bool libero = false; // a libero stands here
    };

    explicit LineupBarCourt(QWidget* parent = nullptr);

    // Zones 1..6 in order; `serving` marks zone 1 as serving.
    void setZones(std::vector<Zone> zones, bool serving);
    const std::vector<Zone>& zones() const { return zones_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Zone> zones_;
    bool serving_ = false;
};
