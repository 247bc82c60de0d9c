#pragma once

#include "models/TrainingSheet.h"

#include <QFrame>
#include <QString>
#include <optional>

class QLabel;
class QToolButton;

// One training sheet in the sheets list: the type box, the title, a meta line (date,
// player, exercises, minutes), the phases and the objective, and at the trailing edge
// the start button and, unless the team is read-only, the menu button.
class SheetCard : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb kSessionColor = 0xFFE8862B;
    static constexpr QRgb kIndividualColor = 0xFF1565C0;

    // `playerName` is the programme's player when that player is in the team.
    SheetCard(const TrainingSheet& sheet, const std::optional<QString>& playerName, bool withMenu, bool withPlay,
        QWidget* parent = nullptr);

    static QColor typeColor(SheetType type);

    const QString& sheetId() const { return id_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* menuButton() const { return menu_; }
    // The whole meta line, before it is cut to the card's width.
    const QString& metaText() const { return metaText_; }
    const QString& titleText() const { return titleText_; }

Q_SIGNALS:
    void clicked();
    void playClicked();
    void menuRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString id_;
    QLabel* title_ = nullptr;
    QLabel* meta_ = nullptr;
    QLabel* phases_ = nullptr;
    QLabel* objective_ = nullptr;
    QString titleText_;
    QString metaText_;
    QString phasesText_;
    QString objectiveText_;
    QToolButton* play_ = nullptr;
    QToolButton* menu_ = nullptr;
};
