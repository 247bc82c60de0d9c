#pragma once

#include <QAbstractButton>
#include <QScrollArea>
#include <QString>
#include <optional>
#include <vector>

class QHBoxLayout;

// One round chip of the player strip: the shirt number, the zone as a small badge
// (1..6, none off court) and, while selected, a dark fill with a white ring.
class PlayerChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 54;

    PlayerChip(qint64 playerId, int shirtNumber, const QString& name, QWidget* parent = nullptr);

    qint64 playerId() const { return playerId_; }
    int shirtNumber() const { return shirtNumber_; }
    int zone() const { return zone_; }
    void setZone(int zone);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 playerId_;
    int shirtNumber_;
    int zone_ = 0;
    bool selected_ = false;
};

// The horizontal strip of player chips under "select player". A mouse wheel over it
// scrolls it sideways; Left and Right move the keyboard focus along the chips.
class PlayerStrip : public QScrollArea {
    Q_OBJECT
public:
    struct Entry {
        qint64 id = 0;
        int shirtNumber = 0;
        QString name;
        int zone = 0;
        bool operator==(const Entry&) const = default;
    };

    explicit PlayerStrip(QWidget* parent = nullptr);

    // Rebuilds the chips only when the players or their zones changed.
    void setEntries(const std::vector<Entry>& entries, std::optional<qint64> selectedId);
    const std::vector<PlayerChip*>& chips() const { return chips_; }
    PlayerChip* chipOf(qint64 playerId) const;
    // The chips were rebuilt since the last call (the tab order needs renewing).
    bool takeRebuilt();

Q_SIGNALS:
    void playerClicked(qint64 playerId);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* row_;
    QHBoxLayout* layout_;
    std::vector<Entry> entries_;
    std::vector<PlayerChip*> chips_;
    bool rebuilt_ = false;
};
