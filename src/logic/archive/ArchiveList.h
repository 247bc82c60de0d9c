#pragma once

#include "core/DateTime.h"
#include "models/MatchSummary.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// How the archive orders and narrows the active team's matches. Sort and filter
// are held as their keys ("date_desc", "won" ...); an unknown sort key sorts like
// "date_desc" and an unknown filter key keeps every match. Won and lost are the
// match's outcome (MatchScore::outcome), read from the side of the team named
// `teamName`.
//
// An undecided match (an official match before a side has three sets, a friendly
// abandoned at 1-1, a lone 10-10 set) is neither won nor lost: the "won" and
// "lost" filters both leave it out, and the sorts treat it as not won.
class ArchiveList {
public:
    static const QStringList& sortKeys();    // in the order the filter bar shows them
    static const QStringList& filterKeys();
    static const QString kDefaultSort;        // "date_desc"
    static const QString kDefaultFilter;      // "all"
    // The filters that only make sense once the user's side in a match is known.
    static bool isTeamRelativeFilter(const QString& key);

    // Finished sets won by the side stored first (A) and by the other side (B); a
    // drawn set or one in progress counts for neither.
    static std::pair<int, int> setCount(const MatchSummary& match);
    // The card's set-count box: "–" for a planned match, else "A-B" in stored order.
    static QString setCountText(const MatchSummary& match);

    // The card's date: the day in the language's pattern, then " HH:mm".
    static QString dateText(const DateTime& date, const QString& dayPattern);

    static std::optional<bool> side(const MatchSummary& match, const QString& teamName);
    static bool involvesMyTeam(const MatchSummary& match, const QString& teamName);
    static bool hasResult(const MatchSummary& match);
    static bool isWon(const MatchSummary& match, const QString& teamName);
    static bool isLost(const MatchSummary& match, const QString& teamName);
    static bool passes(const MatchSummary& match, const QString& filterKey, const QString& teamName);

    // Whether "home", "away", "won" and "lost" can be chosen: the team has a name
    // and at least one match resolves to a side for it.
    static bool teamRelativeFiltersAvailable(const std::vector<MatchSummary>& matches, const QString& teamName);

    // The positions in `matches` to show, in order: the ones passing the filter,
    // sorted by the sort key (equal keys keep their given order), then every
    // upcoming match (planned and dated after `now`), oldest first.
    static std::vector<int> arrange(const std::vector<MatchSummary>& matches, const QString& sortKey,
                                    const QString& filterKey, const QString& teamName, const DateTime& now);
};
