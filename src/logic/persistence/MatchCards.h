#pragma once

#include "models/MatchSummary.h"

#include <QByteArray>
#include <optional>
#include <string_view>

class SqliteStatement;

// The summaries of stored matches kept beside them in the same file, so that the
// archive and every list of matches read a few hundred bytes per match instead of
// each match's whole text.
//
// A card is only ever the summary of its row's current text: triggers drop a
// row's card whenever the row is inserted, changed or deleted, by whatever
// statement; the store's own writes put the new card right after the row, in the
// same transaction. A missing card (rows written by an older version or another
// program) is built on a worker (MatchCardFill) or read from the text again and
// kept. Cards of another `kRule` are not used (a version that reads summaries
// differently).
namespace MatchCards {

inline constexpr int kRule = 2;

// The table and its triggers, each statement on its own; run in one transaction.
inline constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS match_cards (id INTEGER PRIMARY KEY, rule INTEGER NOT NULL, team_id TEXT, "
    "card TEXT NOT NULL)",
    "CREATE TRIGGER IF NOT EXISTS match_cards_after_insert AFTER INSERT ON matches "
    "BEGIN DELETE FROM match_cards WHERE id = NEW.id; END",
    "CREATE TRIGGER IF NOT EXISTS match_cards_after_update AFTER UPDATE ON matches "
    "BEGIN DELETE FROM match_cards WHERE id = OLD.id OR id = NEW.id; END",
    "CREATE TRIGGER IF NOT EXISTS match_cards_after_delete AFTER DELETE ON matches "
    "BEGIN DELETE FROM match_cards WHERE id = OLD.id; END",
};

// The card of a row whose text cannot be summarised: readers read that text
// themselves (and report it), and nobody tries to build its card again until the
// row changes.
inline constexpr const char* kUnreadable = "";

// Keeps one row's card: bind it with `bind`.
inline constexpr const char* kWrite = "INSERT OR REPLACE INTO match_cards (id, rule, team_id, card) VALUES (?, ?, ?, ?)";
// Binds the summary's row id, this version's rule, its team and its card as the
// first four values of kWrite (or a statement that takes them in that order).
bool bind(SqliteStatement& statement, const MatchSummary& summary);

// Every field of the summary but its id, exactly: decode(encode(s)) equals s with id 0.
QByteArray encode(const MatchSummary& summary);
// Nothing when the text is not a card this version wrote.
std::optional<MatchSummary> decode(std::string_view card);

} // namespace MatchCards
