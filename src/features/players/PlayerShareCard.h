#pragma once

#include "logic/players/PlayerShareCardPicture.h"
#include "widgets/BottomSheet.h"

#include <QPointer>
#include <memory>

class BusySpinner;
class QLabel;
class QPushButton;
struct PlayerStatsData;
struct TeamPlayer;

// The card as the sheet shows it, drawn from the same picture the file is made of.
class PlayerShareCardView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerShareCardView(std::shared_ptr<const PlayerShareCardPicture> picture, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const PlayerShareCardPicture> picture_;
};

// The sheet that offers a player's season as a picture: the dark card and one
// button. The button draws the card at three pixels per point into a PNG in the
// process's private temporary folder and offers that file through the save dialog.
// While it works the button shows a spinner and further presses do nothing; a
// picture that cannot be made or written is reported.
class PlayerShareCardSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr qreal kPixelRatio = 3;
    static constexpr int kSettleMs = 80;

    PlayerShareCardSheet(const TeamPlayer& player, const PlayerStatsData& data, QWidget* parent);

    static PlayerShareCardSheet* open(QWidget* context, const TeamPlayer& player, const PlayerStatsData& data);

    const PlayerShareCardPicture& picture() const { return *picture_; }
    QPushButton* shareButton() const { return button_; }
    bool busy() const { return busy_; }
    // Where the last picture was written (empty before one was).
    QString lastFile() const { return lastFile_; }

    void captureAndShare();

Q_SIGNALS:
    // The picture was offered (saved, or the dialog dismissed) or failed.
    void finished(bool ok);

private:
    void setBusy(bool busy);
    void share();

    std::shared_ptr<const PlayerShareCardPicture> picture_;
    QString subject_;
    QPushButton* button_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QLabel* busyLabel_ = nullptr;
    bool busy_ = false;
    QString lastFile_;
};
