#pragma once

#include "core/DateTime.h"
#include "logic/exports/ExportPicture.h"

#include <QColor>
#include <QString>
#include <array>
#include <vector>

class AppLocalizations;
struct PlayerStatsData;
struct TeamPlayer;

// What a player's share card says: who, the season's four figures and, per skill
// with actions, its effectiveness.
struct PlayerShareCardContent {
    struct Figure {
        QString value;
        QString caption;
        QColor color = Qt::white;
    };
    struct SkillLine {
        QString label;
        double efficacy = 0;    // 0 .. 1
        QString percent;        // "67%"
        int actions = 0;
    };

    int number = 0;
    QString name;
    QString roles;              // the role labels joined with " · "; empty without roles
    std::array<Figure, 4> figures;
    std::vector<SkillLine> skills;
    QString date;               // the day the card is made, short and numeric

    static PlayerShareCardContent of(const TeamPlayer& player, const PlayerStatsData& data,
        const AppLocalizations& texts, const QString& date);

    // Green from 0.6 up, orange from 0.4 up, red below.
    static QColor efficacyColor(double efficacy);
    // "stats_" + the name with every character other than an ASCII letter, digit or
    // "_" made "_", + ".png".
    static QString fileName(const QString& fullName);
};

// The share card as a picture: a dark card with the player's identity, figures,
// skill bars and a footer, at a fixed width.
class PlayerShareCardPicture : public ExportPicture {
public:
    static constexpr qreal kWidth = 360;

    explicit PlayerShareCardPicture(PlayerShareCardContent content);

    const PlayerShareCardContent& content() const { return content_; }
    QSizeF size() const override;
    void paint(QPainter& painter) const override;
    std::vector<TextRun> textRuns() const override;

private:
    PlayerShareCardContent content_;
};
