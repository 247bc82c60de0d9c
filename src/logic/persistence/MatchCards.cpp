/*
 * Turns a match summary into a compact JSON array and back, and writes that array, with or without
 * the match's figures, as a row of match_cards. The array has no keys: encode, decode and sideOf
 * agree on its twelve elements by position alone, so a change of order or number has to be made in
 * all three. Rows carry kRule, and the fill pass rebuilds cards stored under another rule, so a
 * new layout needs a new kRule to replace the old cards.
 */
#include "logic/persistence/MatchCards.h"

#include "core/Json.h"
#include "logic/persistence/MatchFigures.h"
#include "logic/persistence/SqliteDatabase.h"

#include <QDebug>
#include <algorithm>

namespace MatchCards {

namespace {

Json optionalText(const std::optional<QString>& text) { return text ? json::fromQString(*text) : Json(nullptr); }

// A string or null; false for anything else.
bool readOptionalText(const Json& value, std::optional<QString>& out)
{
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string())
        return false;
    out = json::toQString(value);
    return true;
}

// False for a number stored as a float, even 1.0, so that reading it as qint64 never cuts off a
// fraction.
bool isInt(const Json& value) { return value.is_number_integer(); }

// The row's id, this version's rule, its team and its card: the first four values.
bool bindCard(SqliteStatement& statement, qint64 id, const std::optional<QString>& teamId, const QByteArray& card)
{
    // SQLite keeps bound values across a reset, so a missing team is bound as null: skipping it
    // would store the team of the row written before.
    return statement.bind(1, id) && statement.bind(2, qint64(kRule))
           && (teamId ? statement.bind(3, *teamId) : statement.bindNull(3)) && statement.bind(4, card);
}

} // namespace

// Binds only values 1 to 4 and does not step. The fill pass then replaces value 4 for an
// unreadable text and binds the figures from 5 on.
bool bind(SqliteStatement& statement, const MatchSummary& summary)
{
    return bindCard(statement, summary.id, summary.teamId, encode(summary));
}

Row Row::of(const MatchSummary& summary, const MatchFigures* figures, const MatchTextCache* texts)
{
    Row row;
    row.id = summary.id;
    row.teamId = summary.teamId;
    row.card = encode(summary);
    if (!figures)
        return row;
    // The flag is set last: if either encoding throws, it stays false and write stores the card
    // alone, ignoring shots that may already be filled.
    try {
        row.shots = figures->encodeShots(texts);
        row.figures = figures->encode();
        row.withFigures = true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "Figures not kept: " + QString::fromUtf8(e.what());
    }
    return row;
}

bool Row::write(SqliteDatabase& db) const
{
    SqliteStatement& stmt = db.kept(withFigures ? kWriteWithFigures : kWrite);
    // The step runs only when every value was bound; its own result is dropped and done() decides.
    const bool ok = stmt.isValid() && bindCard(stmt, id, teamId, card)
                    && (!withFigures
                        || (stmt.bind(5, qint64(MatchFigures::kRule)) && stmt.bind(6, figures) && stmt.bind(7, shots)))
                    && (stmt.step(), stmt.done());
    // Ended at once, and without the large texts: a kept statement holds no lock.
    stmt.reset();
    if (withFigures) {
        stmt.bindNull(6);
        stmt.bindNull(7);
    }
    return ok;
}

QByteArray encode(const MatchSummary& s)
{
    Json sets = Json::array();
    for (const MatchSet& set : s.sets)
        sets.push_back(Json::array({set.setNumber, set.ourScore, set.opponentScore, optionalText(set.notes)}));
    const Json card = Json::array({
        optionalText(s.uid),
        json::fromQString(s.ourTeamName),
        json::fromQString(s.opponentName),
        Json::array({s.date.date().toJulianDay(), s.date.microsOfDay(), s.date.isUtc()}),
        std::move(sets),
        optionalText(s.videoUrl),
        optionalText(s.teamId),
        s.myTeamIsHome ? Json(*s.myTeamIsHome) : Json(nullptr),
        optionalText(s.eventId),
        s.isFriendly,
        s.planned,
        s.unfinishedSets,
    });
    // Dumped without indentation, so no space follows a comma; sideOf relies on this.
    return QByteArray::fromStdString(card.dump());
}

// Finds the side without parsing the whole card. No value means a null side as well as a damaged
// card.
std::optional<bool> sideOf(std::string_view card)
{
    // One compact array: the side is its eighth element, after seven others that
    // may hold strings, arrays and escaped quotes.
    constexpr int kSide = 7;
    if (card.empty() || card.front() != '[')
        return std::nullopt;
    int depth = 0;
    int element = 0;
    bool inString = false;
    size_t at = 0;
    // Counts the commas at depth 1 outside strings. In
    // ["u","A","B",[2460000,0,true],[],null,null,true,... the commas inside the date are at depth
    // 2, the seventh counted one follows the second null, and `at` ends on the "t" of true.
    for (; at < card.size() && element < kSide; ++at) {
        const char c = card[at];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth <= 0)
                return std::nullopt;
        } else if (c == ',' && depth == 1) {
            ++element;
        }
    }
    if (element < kSide)
        return std::nullopt;
    const std::string_view side = card.substr(std::min(at, card.size()));
    // The comma is part of the match so that only a whole element counts; four more elements
    // always follow the side.
    if (side.starts_with("true,"))
        return true;
    if (side.starts_with("false,"))
        return false;
    return std::nullopt;
}

std::optional<MatchSummary> decode(std::string_view text)
{
    // Parsing without exceptions: malformed text gives a discarded value, which is no array and is
    // refused below.
    const Json card = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!card.is_array() || card.size() != 12)
        return std::nullopt;
    MatchSummary s;
    // Read as optional and then required: a null name refuses the card, an empty one does not.
    std::optional<QString> ours, theirs;
    if (!readOptionalText(card[0], s.uid) || !readOptionalText(card[1], ours) || !ours
        || !readOptionalText(card[2], theirs) || !theirs)
        return std::nullopt;
    s.ourTeamName = *ours;
    s.opponentName = *theirs;

    const Json& date = card[3];
    if (!date.is_array() || date.size() != 3 || !isInt(date[0]) || !isInt(date[1]) || !date[2].is_boolean())
        return std::nullopt;
    const QDate day = QDate::fromJulianDay(date[0].get<qint64>());
    // Microseconds since midnight, below 24 hours: 45296000007 gives 12 h, 34 min, 56 s and 7
    // microseconds.
    const qint64 micros = date[1].get<qint64>();
    if (!day.isValid() || micros < 0 || micros >= 86400000000LL)
        return std::nullopt;
    s.date = DateTime::fromParts(day.year(), day.month(), day.day(), int(micros / 3600000000LL),
                                 int(micros / 60000000LL % 60), int(micros / 1000000LL % 60), int(micros % 1000000LL),
                                 date[2].get<bool>());

    const Json& sets = card[4];
    if (!sets.is_array())
        return std::nullopt;
    for (const Json& set : sets) {
        if (!set.is_array() || set.size() != 4 || !isInt(set[0]) || !isInt(set[1]) || !isInt(set[2]))
            return std::nullopt;
        MatchSet out{int(set[0].get<qint64>()), int(set[1].get<qint64>()), int(set[2].get<qint64>()), std::nullopt};
        if (!readOptionalText(set[3], out.notes))
            return std::nullopt;
        s.sets.push_back(std::move(out));
    }
    if (!readOptionalText(card[5], s.videoUrl) || !readOptionalText(card[6], s.teamId)
        || !readOptionalText(card[8], s.eventId))
        return std::nullopt;
    // Null leaves the side unset, which differs from false.
    if (card[7].is_boolean())
        s.myTeamIsHome = card[7].get<bool>();
    else if (!card[7].is_null())
        return std::nullopt;
    if (!card[9].is_boolean() || !card[10].is_boolean())
        return std::nullopt;
    s.isFriendly = card[9].get<bool>();
    s.planned = card[10].get<bool>();
    if (!card[11].is_array())
        return std::nullopt;
    for (const Json& number : card[11]) {
        if (!isInt(number))
            return std::nullopt;
        s.unfinishedSets.push_back(int(number.get<qint64>()));
    }
    return s;
}

} // namespace MatchCards
