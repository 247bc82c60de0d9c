/*
 * Builds the figures of the points-by-rotation card from a match's lineups and rallies. figures()
 * fetches the points for one set or the whole match, scales the bars to the largest count and
 * labels each row through labelFor(). The label depends on setterZone(), which gives a zone only
 * for a single set; the same function decides the note, so note and labels follow one rule.
 */
#include "logic/stats/analysis/MatchRotationCard.h"

#include "l10n/AppLocalizations.h"
#include "models/Match.h"

#include <algorithm>
#include <set>

bool MatchRotationCard::hasData(const Match& match) { return !sets(match).empty(); }

std::vector<int> MatchRotationCard::sets(const Match& match)
{
    // Several lineups may carry the same set number; the std::set keeps it once and also yields
    // the ascending order.
    std::set<int> found;
    for (const Lineup& lineup : match.lineups) {
        if (!pointsByRotation(match, lineup.setId).empty())
            found.insert(lineup.setId);
    }
    return {found.begin(), found.end()};
}

PointsByRotation MatchRotationCard::rotation(const Match& match, std::optional<int> set)
{
    return set ? pointsByRotation(match, *set) : matchPointsByRotation(match);
}

std::optional<int> MatchRotationCard::setterZone(const Match& match, std::optional<int> set, int rotation)
{
    // The match total spans several lineups, so no single setter position would hold for a row.
    if (!set)
        return std::nullopt;
    const Lineup* lineup = match.lineupOfSet(*set);
    if (!lineup || !lineup->setterId)
        return std::nullopt;
    const int zone = lineup->zoneOf(*lineup->setterId, rotation, {}, true);
    // A zone of 0 or less means no position on court, and the caller falls back to the generic
    // label.
    if (zone <= 0)
        return std::nullopt;
    return zone;
}

QString MatchRotationCard::labelFor(const Match& match, std::optional<int> set, int rotation,
                                    const AppLocalizations& texts)
{
    if (const std::optional<int> zone = setterZone(match, set, rotation))
        return QStringLiteral("P") + QString::number(*zone);
    // Rotation keys start at 0 and the label at 1, so key 0 reads as rotation 1.
    return texts.statsRotationN(rotation + 1);
}

QString MatchRotationCard::balanceText(int balance)
{
    // Only the plus has to be added; QString::number writes the minus itself, and 0 stays without
    // a sign.
    if (balance > 0)
        return QStringLiteral("+") + QString::number(balance);
    return QString::number(balance);
}

QRgb MatchRotationCard::balanceColor(int balance)
{
    if (balance > 0)
        return kPositive;
    return balance == 0 ? kEven : kNegative;
}

RotationCardFigures MatchRotationCard::figures(const Match& match, std::optional<int> set,
                                               const AppLocalizations& labelTexts)
{
    RotationCardFigures out;
    out.set = set;
    // Taken from the whole match whichever set is shown, so the selector still offers the other
    // sets.
    out.sets = sets(match);
    const PointsByRotation points = rotation(match, set);
    // One scale serves both sides of all rows, so bars can be compared: with a largest count of 8,
    // a count of 6 fills 0.75. Starting at 1 keeps the divisions below valid when every count is
    // 0.
    int scale = 1;
    for (const auto& [key, value] : points)
        scale = std::max({scale, value.them, value.us});
    for (const auto& [key, value] : points) {
        RotationRow row;
        row.rotation = key;
        row.label = labelFor(match, set, key, labelTexts);
        row.them = value.them;
        row.us = value.us;
        row.themFraction = std::clamp(double(value.them) / scale, 0.0, 1.0);
        row.usFraction = std::clamp(double(value.us) / scale, 0.0, 1.0);
        row.balanceText = balanceText(value.us - value.them);
        row.balanceColor = balanceColor(value.us - value.them);
        out.rows.push_back(row);
    }
    // The note follows the label of the first rotation, whether or not a rally was
    // played in it; asked directly so that no language's rotation word can pass for
    // a setter position.
    out.setterNote = setterZone(match, set, 0).has_value();
    return out;
}
