/*
 * Turns the stored match summaries into what the archive list shows. Control runs through
 * arrange(), which tests each match with passes(), splits off the upcoming ones, sorts both groups
 * and returns positions into the caller's vector rather than copies. Every team-relative answer
 * goes back to side(), whose empty result means that the team could not be placed in the match. No
 * state is kept between calls, so returned positions hold only as long as the vector keeps its
 * order.
 */
#include "logic/archive/ArchiveList.h"

#include "models/MatchScore.h"
#include "models/MatchSide.h"

#include <QDateTime>
#include <algorithm>

// arrange() has no branch for this key: it reaches the final else, as unknown keys do.
const QString ArchiveList::kDefaultSort = QStringLiteral("date_desc");
const QString ArchiveList::kDefaultFilter = QStringLiteral("all");

const QStringList& ArchiveList::sortKeys()
{
    static const QStringList keys{QStringLiteral("date_desc"), QStringLiteral("date_asc"), QStringLiteral("won_first"),
                                  QStringLiteral("lost_first")};
    return keys;
}

const QStringList& ArchiveList::filterKeys()
{
    static const QStringList keys{QStringLiteral("all"),   QStringLiteral("home"),     QStringLiteral("away"),
                                  QStringLiteral("won"),   QStringLiteral("lost"),     QStringLiteral("video"),
                                  QStringLiteral("official"), QStringLiteral("friendly")};
    return keys;
}

bool ArchiveList::isTeamRelativeFilter(const QString& key)
{
    // These are the keys for which passes() reads the team name, so the two must change together.
    return key == QLatin1String("home") || key == QLatin1String("away") || key == QLatin1String("won")
           || key == QLatin1String("lost");
}

std::pair<int, int> ArchiveList::setCount(const MatchSummary& match)
{
    const MatchScore score = match.score();
    return {score.firstWon, score.secondWon};
}

QString ArchiveList::setCountText(const MatchSummary& match)
{
    if (match.isPlanned())
        return QStringLiteral("\u2013");
    const auto [ours, theirs] = setCount(match);
    return QString::number(ours) + QLatin1Char('-') + QString::number(theirs);
}

QString ArchiveList::dateText(const DateTime& date, const QString& dayPattern)
{
    if (date.isNull())
        return QString();
    const QDateTime value = date.toQDateTime();
    return value.date().toString(dayPattern) + QStringLiteral(" ") + value.time().toString(QStringLiteral("HH:mm"));
}

std::optional<bool> ArchiveList::side(const MatchSummary& match, const QString& teamName)
{
    // Three answers: true for home, false for away, empty for unresolved. Callers compare with ==
    // true or == false, so an empty one matches neither.
    return resolveMatchSide(match.myTeamIsHome, teamName, match.ourTeamName, match.opponentName);
}

bool ArchiveList::involvesMyTeam(const MatchSummary& match, const QString& teamName)
{
    // A blank name counts as involved everywhere; otherwise "won" and "lost" would come out empty
    // until a name is set.
    return teamName.trimmed().isEmpty() || side(match, teamName).has_value();
}

bool ArchiveList::hasResult(const MatchSummary& match)
{
    return match.score().hasPoints();
}

namespace {

MatchOutcome outcomeForTeam(const MatchSummary& match, const QString& teamName)
{
    // True only when the side is known to be away. An unresolved side gives false and is read like
    // home, so callers that care must check involvesMyTeam() first.
    return match.outcome(ArchiveList::side(match, teamName) == false);
}

} // namespace

bool ArchiveList::isWon(const MatchSummary& match, const QString& teamName)
{
    return outcomeForTeam(match, teamName) == MatchOutcome::won;
}

bool ArchiveList::isLost(const MatchSummary& match, const QString& teamName)
{
    return outcomeForTeam(match, teamName) == MatchOutcome::lost;
}

bool ArchiveList::passes(const MatchSummary& match, const QString& filterKey, const QString& teamName)
{
    const bool noName = teamName.trimmed().isEmpty();
    if (filterKey == QLatin1String("home"))
        return noName || side(match, teamName) == true;
    if (filterKey == QLatin1String("away"))
        return noName || side(match, teamName) == false;
    // Without the involvement check, a match between two other teams would be judged from the home
    // side and could pass as won.
    if (filterKey == QLatin1String("won"))
        return involvesMyTeam(match, teamName) && hasResult(match) && isWon(match, teamName);
    if (filterKey == QLatin1String("lost"))
        return involvesMyTeam(match, teamName) && hasResult(match) && isLost(match, teamName);
    if (filterKey == QLatin1String("video"))
        return match.hasVideo();
    if (filterKey == QLatin1String("friendly"))
        return match.isFriendly;
    if (filterKey == QLatin1String("official"))
        return !match.isFriendly;
    return true;
}

bool ArchiveList::teamRelativeFiltersAvailable(const std::vector<MatchSummary>& matches, const QString& teamName)
{
    if (teamName.trimmed().isEmpty())
        return false;
    return std::any_of(matches.begin(), matches.end(),
                       [&](const MatchSummary& m) { return side(m, teamName).has_value(); });
}

std::vector<int> ArchiveList::arrange(const std::vector<MatchSummary>& matches, const QString& sortKey,
                                      const QString& filterKey, const QString& teamName, const DateTime& now)
{
    std::vector<int> shown;
    std::vector<int> upcoming;
    shown.reserve(matches.size());
    for (int i = 0; i < int(matches.size()); ++i) {
        const MatchSummary& m = matches[size_t(i)];
        if (!passes(m, filterKey, teamName))
            continue;
        (m.isUpcoming(now) ? upcoming : shown).push_back(i);
    }

    auto date = [&](int i) -> const DateTime& { return matches[size_t(i)].date; };
    // Strict comparison: equal dates are false both ways, which the stable sort needs to keep
    // their given order.
    auto newestFirst = [&](int a, int b) { return date(b) < date(a); };
    if (sortKey == QLatin1String("date_asc")) {
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return date(a) < date(b); });
    } else if (sortKey == QLatin1String("won_first") || sortKey == QLatin1String("lost_first")) {
        const bool wonFirst = sortKey == QLatin1String("won_first");
        // Outcomes are worked out once here, not in each comparison. The flags are indexed by
        // position in `matches`, hence sized to it and not to `shown`.
        std::vector<char> won(matches.size(), 0);
        for (int i : shown)
            won[size_t(i)] = isWon(matches[size_t(i)], teamName) ? 1 : 0;
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            // With "lost_first" a match leads when its flag is 0: flags 1, 0, 0 put positions 1
            // and 2 ahead of 0, undecided ones included.
            const bool firstA = bool(won[size_t(a)]) == wonFirst;
            const bool firstB = bool(won[size_t(b)]) == wonFirst;
            if (firstA != firstB)
                return firstA;
            return newestFirst(a, b);
        });
    } else {
        std::stable_sort(shown.begin(), shown.end(), newestFirst);
    }

    // The sort key never touches this group. With now at 10 May and "date_desc", matches of 3 May,
    // 20 May (planned), 8 May and 12 May (planned) give 2, 0, 3, 1.
    std::stable_sort(upcoming.begin(), upcoming.end(), [&](int a, int b) { return date(a) < date(b); });
    shown.insert(shown.end(), upcoming.begin(), upcoming.end());
    return shown;
}
