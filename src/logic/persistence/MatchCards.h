#pragma once

#include "models/MatchSummary.h"

#include <QByteArray>
#include <optional>
#include <string_view>

class SqliteDatabase;
class SqliteStatement;
struct MatchFigures;
class MatchTextCache;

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
//
// Beside its card a row keeps the per-player figures of its match (MatchFigures),
// written together with the card and dropped with it. Figures of another
// `MatchFigures::kRule`, or none (a card written by an older version or from the
// summary alone), are read from the match text instead until MatchCardFill builds
// them.
namespace MatchCards {

inline constexpr int kRule = 2;

// The table and its triggers, each statement on its own; run in one transaction.
inline constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS match_cards (id INTEGER PRIMARY KEY, rule INTEGER NOT NULL, team_id TEXT, "
    "card TEXT NOT NULL, figures_rule INTEGER, figures TEXT, shots TEXT)",
    "CREATE TRIGGER IF NOT EXISTS match_cards_after_insert AFTER INSERT ON matches "
    "BEGIN DELETE FROM match_cards WHERE id = NEW.id; END",
    "CREATE TRIGGER IF NOT EXISTS match_cards_after_update AFTER UPDATE ON matches "
    "BEGIN DELETE FROM match_cards WHERE id = OLD.id OR id = NEW.id; END",
    "CREATE TRIGGER IF NOT EXISTS match_cards_after_delete AFTER DELETE ON matches "
    "BEGIN DELETE FROM match_cards WHERE id = OLD.id; END",
};

// Lets the team of every kept card, and its card, be read without the table's large
// figures: whether any match lacks a team or a side is told from this alone. Made
// apart from the table, so a file where it cannot be made still keeps its cards.
inline constexpr const char* kIndex
    = "CREATE INDEX IF NOT EXISTS match_cards_by_rule ON match_cards(rule, team_id, card)";

// The figures' columns, added to a table made by a version that kept no figures.
inline constexpr const char* kAddFigures[] = {
    "ALTER TABLE match_cards ADD COLUMN figures_rule INTEGER",
    "ALTER TABLE match_cards ADD COLUMN figures TEXT",
    "ALTER TABLE match_cards ADD COLUMN shots TEXT",
};

// The card of a row whose text cannot be summarised: readers read that text
// themselves (and report it), and nobody tries to build its card again until the
// row changes.
inline constexpr const char* kUnreadable = "";

// Keeps one row's card: bind it with `bind`.
inline constexpr const char* kWrite = "INSERT OR REPLACE INTO match_cards (id, rule, team_id, card) VALUES (?, ?, ?, ?)";
// Keeps one row's card with its match's figures: bind with `bind`, then this version's
// figures rule, the encoded figures and their shots as values 5 to 7 (see Row).
inline constexpr const char* kWriteWithFigures
    = "INSERT OR REPLACE INTO match_cards (id, rule, team_id, card, figures_rule, figures, shots) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)";

// Binds the summary's row id, this version's rule, its team and its card as the
// first four values of kWrite (or a statement that takes them in that order).
bool bind(SqliteStatement& statement, const MatchSummary& summary);

// One row's card with its values already made, so that it can be written on another
// thread than the one that owns the match: the figures and their shots are read from
// the match (and from the texts lent for it) when the row is made.
struct Row {
    qint64 id = 0;
    std::optional<QString> teamId;
    QByteArray card;
    // Without figures (none given, or a shot that could not be read back) the row
    // keeps the card alone and the pages count this match from its text.
    bool withFigures = false;
    QByteArray figures;
    QByteArray shots;

    static Row of(const MatchSummary& summary, const MatchFigures* figures = nullptr,
                  const MatchTextCache* texts = nullptr);
    // Keeps the row through `db`'s kept statements; false when the statement failed.
    bool write(SqliteDatabase& db) const;
};

// The side (`myTeamIsHome`) a card records, found without decoding the card:
// nothing when it records none or the text is not a card laid out as encode writes it.
std::optional<bool> sideOf(std::string_view card);

// Every field of the summary but its id, exactly: decode(encode(s)) equals s with id 0.
QByteArray encode(const MatchSummary& summary);
// Nothing when the text is not a card this version wrote.
std::optional<MatchSummary> decode(std::string_view card);

} // namespace MatchCards
