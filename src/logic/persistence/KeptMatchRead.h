#pragma once

#include "logic/persistence/MatchFigures.h"
#include "models/MatchSummary.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class SqliteDatabase;
class SqliteStatement;

// The stored matches as their kept summaries (and, when asked, their per-player
// figures) in list order (newest date first): what the season pages count, read
// through a connection of its own on a worker without decoding a single action,
// and the one statement the store's own summary reads prepare on its connection.
//
// A row whose card or figures are missing or of another rule is read from its text
// instead, several side by side, so the answer is always the one the whole matches
// give: rows that do not decode are logged and skipped, the team is the decoded
// team, a planned fixture is the whole match's isPlanned.
class KeptMatchRead {
public:
    struct Which {
        std::optional<QString> teamId;  // only that team's matches
        bool playedOnly = false;        // without planned fixtures
        bool figures = false;           // hand on the figures too
        bool shots = false;             // with the players' shots (the figures' trajectory actions)
    };

    struct Row {
        const MatchSummary& summary;     // with its row id
        const MatchFigures* figures;     // set when asked for
    };

    struct Result {
        enum class Outcome { done, stopped, failed };
        Outcome outcome = Outcome::failed;
        QString error;       // why the file could not be read
        int unreadable = 0;  // rows skipped because they do not decode
        int fromText = 0;    // rows read from their texts: no current card or figures
        int matches = 0;     // rows handed on

        bool done() const { return outcome == Outcome::done; }
    };

    // Reads on the calling thread; `stop` ends the read early (a page that closed).
    static Result forEach(const QString& databasePath, const Which& which, const std::function<void(const Row&)>& visit,
        const std::atomic_bool& stop);

    // The summaries forEach hands on, at once; nothing when the file could not be
    // read or `stop` was set.
    static std::optional<std::vector<MatchSummary>> summaries(const QString& databasePath, const Which& which,
        const std::atomic_bool& stop, QString* error = nullptr);

    // The columns of a read of `db`'s kept cards: 0 the row id, 1 its card of this
    // version's rule (null without one), 2 its text where the card is missing (with
    // `texts`; else null), 3 its figures of this version's rule (with `figures`;
    // else null), 4 their shots (with `shots`; else null). With `figures` the text
    // is also given where the figures (or the shots asked for) are missing. With a
    // team, the rows of its cards and the rows without a readable card whose text
    // may name the team (without `texts`: every row without a card).
    static SqliteStatement prepare(SqliteDatabase& db, const std::optional<QString>& teamId, bool texts,
        bool figures = false, bool shots = false);
};
