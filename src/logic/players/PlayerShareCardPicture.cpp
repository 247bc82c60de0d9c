/*
 * Builds a player's season card and paints it. PlayerShareCardContent::of first turns the player
 * and the statistics into finished texts and fractions, and the picture then holds that content
 * and does no counting of its own. size derives the height from the number of skills, and paint
 * walks the same sections downwards with a running y. Both must add up the same paddings, gaps and
 * rows, or the footer leaves the box; textRuns repeats the position of the name.
 */
#include "logic/players/PlayerShareCardPicture.h"

#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/PlayerPageFigures.h"
#include "logic/players/PlayerStatsData.h"
#include "models/TeamPlayer.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// These measures are shared by size, paint and textRuns, so changing one here moves the drawing
// and the computed height together.
constexpr qreal kPad = 20;
constexpr qreal kBadge = 48;
constexpr qreal kGap = 14;
constexpr qreal kFiguresHeight = 50;
constexpr qreal kSkillRow = 26;
constexpr qreal kFooter = 16;
const QColor kFaint(255, 255, 255, 120);
const QColor kLine(255, 255, 255, 40);

// The pixel size is cut to a whole number, so a fraction passed in has no effect.
QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(int(pixelSize));
    f.setWeight(weight);
    return f;
}

} // namespace

// Labels and percentages are written in the language of `t` here, which leaves paint independent
// of the translations. The date is taken as the caller wrote it.
PlayerShareCardContent PlayerShareCardContent::of(const TeamPlayer& player, const PlayerStatsData& data,
    const AppLocalizations& t, const QString& date)
{
    PlayerShareCardContent c;
    c.number = player.number;
    c.name = player.fullName();
    QStringList roles;
    for (const QString& role : player.roles)
        roles << DomainLabels::role(t, role);
    c.roles = roles.join(QStringLiteral(" · "));
    const double efficiency = playerpage::overallEfficiency(data);
    // Only the efficiency names a colour, by its sign with 0 counted as good; the other three
    // leave it at the default. paint divides the row into quarters, so a fifth figure would need a
    // new cell width there.
    c.figures = { {
        { QString::number(data.matchCount), t.playerCmpMatches() },
        { QString::number(data.pointCount), t.playerCmpPoints() },
        { QString::number(data.errorCount), t.playerCmpErrors() },
        { playerpage::percentText(efficiency, 1, true), t.playerCmpEfficiency(),
            QColor::fromRgba(efficiency >= 0 ? 0xFF43A047 : 0xFFE53935) },
    } };
    // Skills without actions are left out, so they take no row and add nothing to the card's
    // height.
    for (Skill skill : playerpage::skillsWithActions(data.skillCounts)) {
        const double efficacy = data.skillEfficacy(skill);
        c.skills.push_back({ DomainLabels::skill(t, skill), efficacy, playerpage::percentText(efficacy, 0),
            data.skillTotal(skill) });
    }
    c.date = date;
    return c;
}

QColor PlayerShareCardContent::efficacyColor(double efficacy)
{
    if (efficacy >= 0.6)
        return QColor::fromRgba(0xFF00E676);
    if (efficacy >= 0.4)
        return QColor::fromRgba(0xFFFFAB40);
    return QColor::fromRgba(0xFFFF5252);
}

// Replaces everything but ASCII letters, digits and the underscore, so spaces, slashes and dots
// cannot reach the file name. Each replaced UTF-16 unit gives one underscore: "Zoë B" becomes
// "stats_Zo__B.png".
QString PlayerShareCardContent::fileName(const QString& fullName)
{
    QString clean;
    clean.reserve(fullName.size());
    for (QChar c : fullName) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
        clean += plain ? c : QChar(u'_');
    }
    return QStringLiteral("stats_") + clean + QStringLiteral(".png");
}

PlayerShareCardPicture::PlayerShareCardPicture(PlayerShareCardContent content)
    : content_(std::move(content))
{
}

QSizeF PlayerShareCardPicture::size() const
{
    // Follows the steps of paint. Without skills the height is 147 + 14 + 16 + 20 = 197; four
    // skills add 29 for the separator and 4 x 26 for the rows, which makes 330.
    qreal h = kPad + kBadge + kGap + 1 + kGap + kFiguresHeight;
    if (!content_.skills.empty())
        h += kGap + 1 + kGap + kSkillRow * qreal(content_.skills.size());
    h += kGap + kFooter + kPad;
    return QSizeF(kWidth, h);
}

void PlayerShareCardPicture::paint(QPainter& p) const
{
    const QSizeF whole = size();
    // Paired with the restore at the end, so the caller's pen, brush, font and render hints come
    // back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient gradient(QPointF(0, 0), QPointF(whole.width(), whole.height()));
    gradient.setColorAt(0, QColor::fromRgba(0xFF263238));
    gradient.setColorAt(1, QColor::fromRgba(0xFF37474F));
    QPainterPath box;
    box.addRoundedRect(QRectF(QPointF(0, 0), whole), 20, 20);
    p.fillPath(box, gradient);

    const qreal inner = whole.width() - 2 * kPad;
    qreal y = kPad;
    // Identity.
    const QRectF badge(kPad, y, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(badge, 12, 12);
    p.setPen(Qt::white);
    p.setFont(font(17, QFont::ExtraBold));
    p.drawText(badge, Qt::AlignCenter, QStringLiteral("#") + QString::number(content_.number));
    const qreal textLeft = kPad + kBadge + 12;
    const qreal iconSide = 28;
    // What is left between badge and icon, less the 12 and 8 pixels of space beside them; name and
    // roles are both shortened to it so that they never run under the icon.
    const qreal textWidth = inner - kBadge - 12 - iconSide - 8;
    p.setFont(font(18, QFont::Bold));
    // The font has to be set on the painter first, because the metrics are taken from it.
    const QString name = QFontMetricsF(p.font()).elidedText(content_.name, Qt::ElideRight, textWidth);
    // A name alone is centred on the badge's height; with roles it moves up to make room for a
    // second line, and both still end within the badge's 48 pixels.
    if (content_.roles.isEmpty()) {
        p.drawText(QRectF(textLeft, y, textWidth, kBadge), Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        p.drawText(QRectF(textLeft, y + 2, textWidth, 24), Qt::AlignVCenter | Qt::AlignLeft, name);
        p.setFont(font(12, QFont::Medium));
        p.setPen(kFaint);
        const QString roles = QFontMetricsF(p.font()).elidedText(content_.roles, Qt::ElideRight, textWidth);
        p.drawText(QRectF(textLeft, y + 26, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft, roles);
    }
    AppIcon::paint(p, QRectF(whole.width() - kPad - iconSide, y + (kBadge - iconSide) / 2, iconSide, iconSide),
        AppIconKind::volleyball, QColor(255, 255, 255, 60));
    y += kBadge + kGap;
    p.fillRect(QRectF(kPad, y, inner, 1), kLine);
    y += 1 + kGap;

    // Figures.
    const qreal boxWidth = inner / 4;
    for (size_t i = 0; i < content_.figures.size(); ++i) {
        const auto& f = content_.figures[i];
        const QRectF cell(kPad + boxWidth * qreal(i), y, boxWidth, kFiguresHeight);
        p.setPen(f.color);
        p.setFont(font(22, QFont::Black));
        p.drawText(QRectF(cell.x(), cell.y(), cell.width(), 30), Qt::AlignCenter, f.value);
        p.setPen(kFaint);
        p.setFont(font(10, QFont::DemiBold));
        // Only the caption is shortened, with 2 pixels kept free on either side; the value is
        // drawn in full.
        const QString caption = QFontMetricsF(p.font()).elidedText(f.caption, Qt::ElideRight, cell.width() - 4);
        p.drawText(QRectF(cell.x(), cell.y() + 32, cell.width(), 16), Qt::AlignCenter, caption);
    }
    y += kFiguresHeight;

    // Skills.
    if (!content_.skills.empty()) {
        // The gap, line and gap here are the ones size adds under the same condition.
        y += kGap;
        p.fillRect(QRectF(kPad, y, inner, 1), kLine);
        y += 1 + kGap;
        const qreal labelWidth = 84;
        const qreal percentWidth = 44;
        const qreal countWidth = 34;
        const qreal barLeft = kPad + labelWidth;
        // The bar takes the width the fixed columns leave over. Its 8 pixels of space are
        // subtracted here and added again before the percentage, so that the percentage column
        // ends exactly where the count column starts.
        const qreal barWidth = inner - labelWidth - percentWidth - countWidth - 8;
        for (const auto& s : content_.skills) {
            p.setPen(Qt::white);
            p.setFont(font(12, QFont::DemiBold));
            p.drawText(QRectF(kPad, y, labelWidth - 6, kSkillRow), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetricsF(p.font()).elidedText(s.label, Qt::ElideRight, labelWidth - 6));
            const QRectF track(barLeft, y + kSkillRow / 2 - 3, barWidth, 6);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 30));
            p.drawRoundedRect(track, 3, 3);
            // Clamping keeps the bar inside its track, and at 0 nothing is drawn over the empty
            // track.
            const qreal filled = std::clamp(s.efficacy, 0.0, 1.0) * barWidth;
            if (filled > 0) {
                p.setBrush(PlayerShareCardContent::efficacyColor(s.efficacy));
                p.drawRoundedRect(QRectF(track.x(), track.y(), filled, track.height()), 3, 3);
            }
            p.setPen(Qt::white);
            p.setFont(font(12, QFont::Bold));
            p.drawText(QRectF(barLeft + barWidth + 8, y, percentWidth, kSkillRow), Qt::AlignVCenter | Qt::AlignRight,
                s.percent);
            p.setPen(kFaint);
            p.setFont(font(10, QFont::Medium));
            p.drawText(QRectF(whole.width() - kPad - countWidth, y, countWidth, kSkillRow),
                Qt::AlignVCenter | Qt::AlignRight, QString::number(s.actions));
            y += kSkillRow;
        }
    }

    // Footer.
    y += kGap;
    p.setPen(kFaint);
    p.setFont(font(10, QFont::DemiBold));
    // The two footer texts share one line, each within its own half, and are not shortened.
    p.drawText(QRectF(kPad, y, inner / 2, kFooter), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Volley KELM"));
    p.drawText(QRectF(kPad + inner / 2, y, inner / 2, kFooter), Qt::AlignVCenter | Qt::AlignRight, content_.date);
    p.restore();
}

// Reports the full name, before any shortening by paint. The left edge and the pixel size of 18
// repeat the values used there and have to change with them.
std::vector<ExportPicture::TextRun> PlayerShareCardPicture::textRuns() const
{
    std::vector<TextRun> runs;
    runs.push_back({ content_.name, QRectF(kPad + kBadge + 12, kPad, kWidth - 2 * kPad - kBadge - 12, 24), 18 });
    return runs;
}
