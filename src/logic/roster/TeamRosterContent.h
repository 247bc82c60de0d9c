#pragma once

#include "logic/exports/ExportPicture.h"
#include "logic/roster/RosterTables.h"
#include "models/TeamProfile.h"

#include <QFont>
#include <QString>
#include <optional>

class AppLocalizations;

// The roster card: one team's players and staff as a white card 1280 logical
// pixels wide, as high as its content, for the image export. A dark header band
// with the team's name and counts, the players table (or a line saying there are
// none), the staff table when there is staff, and the signature at the foot. The
// team is read once, when the card is made.
class TeamRosterContent : public ExportPicture {
public:
    static constexpr qreal kWidth = 1280;
    static constexpr qreal kMargin = 24;
    static constexpr qreal kInnerWidth = kWidth - 2 * kMargin;
    static constexpr qreal kBodySize = 11;
    static constexpr qreal kSmallSize = 10;
    static constexpr qreal kCellPadX = 5;
    static constexpr qreal kCellPadY = 7;

    TeamRosterContent(const TeamProfile& team, const AppLocalizations& texts,
        QString fontFamily = QStringLiteral("Roboto"));

    QSizeF size() const override { return QSizeF(kWidth, height_); }
    void paint(QPainter& painter) const override;
    // The team's name and the players' and staff's names.
    std::vector<TextRun> textRuns() const override;

    const RosterTables::Table& playersTable() const { return players_; }
    const std::optional<RosterTables::Table>& staffTable() const { return staff_; }
    QString title() const { return title_; }
    QString counts() const { return counts_; }
    // Where the tables sit (logical pixels), for a look at the layout.
    QRectF playersRect() const { return playersRect_; }
    std::optional<QRectF> staffRect() const { return staff_ ? std::optional(staffRect_) : std::nullopt; }
    qreal rowHeight() const { return rowHeight_; }

private:
    QFont font(qreal pixelSize, int weight) const;
    qreal paintSectionLabel(QPainter& painter, qreal top, const QString& text) const;
    void paintTable(QPainter& painter, const RosterTables::Table& table, const QRectF& rect) const;
    qreal tableHeight(const RosterTables::Table& table) const;

    QString fontFamily_;
    QString caps_;
    QString title_;
    QString counts_;
    QString playersLabel_;
    QString staffLabel_;
    QString noPlayers_;
    RosterTables::Table players_;
    std::optional<RosterTables::Table> staff_;
    qreal rowHeight_ = 0;
    qreal bandHeight_ = 0;
    qreal playersLabelTop_ = 0;
    QRectF playersRect_;
    qreal staffLabelTop_ = 0;
    QRectF staffRect_;
    qreal footerTop_ = 0;
    qreal height_ = 0;
};
