#include "logic/persistence/DatabaseManager.h"

#include "logic/demo/DemoData.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/KeptMatchRead.h"
#include "logic/persistence/LogCheckpointer.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/MatchFigures.h"
#include "logic/persistence/MatchWriter.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/persistence/StoredMatchStream.h"
#include "logic/persistence/TeamsService.h"
#include "models/MatchTextWriter.h"
#include "platform/AppPaths.h"
#include "platform/BackgroundWork.h"
#include "platform/WriteFailure.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <sqlite3.h>
#include <utility>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct State {
    SqliteDatabase db;
    // Declared after the connection: stopped before it closes, at the end of the process too.
    LogCheckpointer checkpointer;
    bool initAttempted = false;  // start-up tried to open: later uses may retry
    bool damaged = false;        // a read found the file malformed: never retried nor written
    bool lastReadFailed = false;
    bool lastReadPartial = false;
    bool unreadableRows = false;
    bool cards = false;  // the file keeps the summaries of its rows (MatchCards)
    bool readOnly = false;  // opened for reading: its folder cannot be written
    bool zeroesFreedPages = false;  // this SQLite clears every page it frees (secure_delete on)
    bool waitsForTheDisk = false;  // a sync was refused: every commit waits for the disk itself
    std::function<bool(const Match&)> trashRecorder;
    std::function<std::vector<Match>()> demoMatches;
    // Declared after the checkpointer: its connection closes before the checkpointer stops.
    MatchWriter writer;
};

// The store as it is, without waiting for the writer (what the writer's own jobs use).
State& stateNow()
{
    static State s;
    return s;
}

// The store as the thread that saves the open match in the background must see it:
// with every save it handed to the writer made.
State& state()
{
    State& s = stateNow();
    s.writer.waitIfPostedHere();
    return s;
}

// After the first paint of a start: the figures are built on a worker meanwhile
// the pages count what lacks them from the texts.
constexpr int kFiguresFillDelayMs = 1500;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS matches (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, data TEXT)";
// One row per restore whose matches are committed and whose preferences may not be
// written yet; the restore journal names the row it waits for.
constexpr const char* kCreateRestoreMarks = "CREATE TABLE IF NOT EXISTS restore_marks (id TEXT PRIMARY KEY)";

QByteArray teamLikePattern(const QString& teamId) { return StoredMatchStream::teamLikePattern(teamId); }

qsizetype totalChars(const std::vector<StoredMatchRow>& rows)
{
    qsizetype total = 0;
    for (const auto& row : rows)
        total += row.data.size();
    return total;
}

Match decodeOne(const StoredMatchRow& row)
{
    Match match = Match::fromJsonText(row.data);
    match.id = row.id;
    return match;
}

std::vector<Match> decodeOnWorkers(const std::vector<StoredMatchRow>& rows)
{
    // Each row is decoded on its own straight into its place (a decoded match is
    // never copied); the first failure fails the batch, like decodeRows.
    std::vector<Match> matches(rows.size());
    std::vector<size_t> positions(rows.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    QtConcurrent::blockingMap(positions, [&](size_t i) { matches[i] = decodeOne(rows[i]); });
    return matches;
}

// Newest date first; rows of one date in the order they were stored, which is the
// order the table gave before the date had an index.
SqliteStatement prepareRead(const std::optional<QString>& teamId)
{
    auto& db = state().db;
    SqliteStatement stmt = teamId ? db.prepare("SELECT id, date, data FROM matches WHERE data LIKE ? ESCAPE '\\' "
                                               "ORDER BY date DESC, id ASC")
                                  : db.prepare("SELECT id, date, data FROM matches ORDER BY date DESC, id ASC");
    if (stmt.isValid() && teamId && !stmt.bind(1, teamLikePattern(*teamId)))
        return SqliteStatement();
    return stmt;
}

// Lets the date order and the team's matches be found without reading every row
// first. An index changes no table; a file where it cannot be made works without.
void ensureReadIndexes()
{
    auto& db = state().db;
    if (!db.exec("CREATE INDEX IF NOT EXISTS matches_by_date ON matches(date)"))
        qWarning().noquote() << "SQLite: no date index: " + db.errorMessage();
    bool cards = db.exec("BEGIN");
    for (const char* statement : MatchCards::kSchema)
        cards = cards && db.exec(statement);
    // A table kept by a version without figures gets their columns, empty: its rows
    // are counted from their texts until MatchCardFill has built them.
    if (cards && !db.prepare("SELECT figures_rule, figures FROM match_cards LIMIT 0").isValid())
        for (const char* statement : MatchCards::kAddFigures)
            cards = cards && db.exec(statement);
    cards = cards && db.exec("COMMIT");
    // A table of that name made by something else is left alone and not used.
    cards = cards && db.prepare("SELECT id, rule, team_id, card FROM match_cards LIMIT 0").isValid();
    if (!cards) {
        qWarning().noquote() << "SQLite: summaries are read from the matches: " + db.errorMessage();
        db.exec("ROLLBACK");
    }
    state().cards = cards;
    if (cards && !db.exec(MatchCards::kIndex))
        qWarning().noquote() << "SQLite: no index of the summaries: " + db.errorMessage();
    if (cards && !state().readOnly && QCoreApplication::instance()) {
        // Figures written by an older version, or none: built once the window is up.
        // Whether there are any is asked then too, aside: the question reads every card
        // of a long archive, which the first screen has no need to wait for.
        QTimer::singleShot(kFiguresFillDelayMs, MatchCardFill::instance(), [] {
            if (!DatabaseManager::isOpen())
                return;
            const QString file = DatabaseManager::filePath();
            (void)QtConcurrent::run(&BackgroundWork::pool(), [file] { return MatchCardFill::figuresMissing(file); })
                .then(MatchCardFill::instance(), [file](bool missing) {
                    if (missing && DatabaseManager::isOpen() && DatabaseManager::filePath() == file)
                        MatchCardFill::buildFigures();
                });
        });
    }
}

// The rows in list order with their kept summary (column 1) or, without one, their
// text (column 2): see KeptMatchRead::prepare.
SqliteStatement prepareCardRead(const std::optional<QString>& teamId, bool texts)
{
    return KeptMatchRead::prepare(state().db, teamId, texts);
}

// The text of one row; nothing when it is gone or not text.
std::optional<QByteArray> rowText(qint64 id)
{
    SqliteStatement stmt = state().db.prepare("SELECT data FROM matches WHERE id = ?");
    if (!stmt.isValid() || !stmt.bind(1, id) || !stmt.step() || stmt.columnType(0) != SQLITE_TEXT)
        return std::nullopt;
    return stmt.columnText(0);
}

// Writes one row's card, with its match's figures when given (their shots' texts
// lent by `texts` when the match was just written with it); false when the
// statement failed (the row itself is not touched).
bool writeCard(SqliteDatabase& db, const MatchSummary& summary, const Match* match = nullptr,
               const MatchTextCache* texts = nullptr)
{
    std::optional<MatchFigures> figures;
    if (match)
        figures = MatchFigures::of(*match);
    return MatchCards::Row::of(summary, figures ? &*figures : nullptr, texts).write(db);
}

// What a save writes, made from the match on the thread that owns it: the writer's
// thread may then write it while the match goes on changing.
struct RowWrite {
    std::optional<qint64> id;  // none: a new row, whose id is set here once written
    QString date;
    QByteArray text;
    std::optional<MatchCards::Row> card;  // when the file keeps cards
    bool hasEvent = false;                // the match belongs to a calendar event
};

// The card a row of `match` keeps, with its figures (their shots' texts lent by
// `texts` when the match was just written with them).
MatchCards::Row cardOf(const Match& match, const MatchTextCache* texts)
{
    const MatchFigures figures = MatchFigures::of(match);
    return MatchCards::Row::of(MatchSummary::of(match), &figures, texts);
}

// Writes a match's row: a new one when `write` has no id (which then takes the new
// row's id), else over its row; then, in the caller's transaction, the row's card,
// which the triggers have just dropped, so that lists and the player pages never have
// to read this text. False when the row was not written, or when an update found no
// row (`problem` says why). A card that cannot be written is read from the text later.
bool writeRowAndCard(SqliteDatabase& db, RowWrite& write, QString& problem)
{
    SqliteStatement& stmt = write.id ? db.kept("UPDATE matches SET date = ?, data = ? WHERE id = ?")
                                     : db.kept("INSERT INTO matches (date, data) VALUES (?, ?)");
    const bool stored = stmt.isValid() && stmt.bind(1, write.date) && stmt.bind(2, write.text)
                        && (!write.id || stmt.bind(3, *write.id)) && (stmt.step(), stmt.done());
    if (!stored)
        problem = db.errorMessage();
    // Ended at once: a kept statement holds no lock, nor the document's text.
    stmt.reset();
    stmt.bindNull(2);
    if (!stored)
        return false;
    if (!write.id) {
        write.id = db.lastInsertRowId();
    } else if (db.changes() == 0) {
        problem = QStringLiteral("no row with id %1").arg(*write.id);
        return false;
    }
    if (write.card) {
        write.card->id = *write.id;
        if (!write.card->write(db)) {
            problem = db.errorMessage();
            qDebug().noquote() << "SQLite: summary not kept: " + problem;
            // A failure that ended the whole transaction took the row with it.
            if (!db.inTransaction())
                return false;
        }
    }
    return true;
}

// A bulk write's row (see writeRowAndCard); `cards`: the file keeps summaries.
bool writeRow(SqliteDatabase& db, bool cards, Match& match, const QByteArray& text, QString& problem)
{
    RowWrite write;
    write.id = match.id;
    write.date = match.date.toIso();
    write.text = text;
    if (cards)
        write.card = cardOf(match, nullptr);
    if (!writeRowAndCard(db, write, problem))
        return false;
    match.id = write.id;
    return true;
}

// Keeps the summaries read from row texts. A card that cannot be written costs the
// next read the same work again, nothing more.
void keepCards(const std::vector<MatchSummary>& summaries)
{
    auto& db = state().db;
    if (summaries.empty() || state().readOnly || !db.exec("SAVEPOINT keep_cards"))
        return;
    bool ok = true;
    for (const MatchSummary& summary : summaries) {
        ok = writeCard(db, summary);
        if (!ok)
            break;
    }
    if (!ok) {
        qDebug().noquote() << "SQLite: summaries not kept: " + db.errorMessage();
        db.exec("ROLLBACK TO keep_cards");
    }
    db.exec("RELEASE keep_cards");
}

struct QueriedRows {
    std::vector<StoredMatchRow> rows;
    int skipped = 0;  // rows whose id or data is not what the table holds
};

bool isDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

void noteReadFailure()
{
    auto& s = state();
    qWarning().noquote() << "ERROR reading matches (SQLite): " + s.db.errorMessage();
    // A malformed file is left exactly as it is: no later statement may write to it.
    if (isDamage(s.db.errorCode())) {
        s.damaged = true;
        s.writer.stop();
        s.checkpointer.stop();
        s.db.close();
    }
}

std::optional<QueriedRows> queryRows(const std::optional<QString>& teamId)
{
    auto& db = state().db;
    SqliteStatement stmt = prepareRead(teamId);
    if (!stmt.isValid()) {
        noteReadFailure();
        return std::nullopt;
    }
    QueriedRows out;
    while (stmt.step()) {
        if (stmt.columnType(0) != SQLITE_INTEGER || stmt.columnType(2) != SQLITE_TEXT) {
            // Skipped like a row that does not decode: the others are still there.
            ++out.skipped;
            qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: data is not text").arg(stmt.columnInt64(0));
            continue;
        }
        out.rows.push_back({stmt.columnInt64(0), stmt.columnText(2)});
    }
    if (stmt.failed()) {
        noteReadFailure();
        return std::nullopt;
    }
    return out;
}

// Opens the file again after start-up could not (another program held it, the
// folder was read-only): the archive shown again and every save retry.
// Why a write of the connection failed, for the screen that reports it: another
// program's lock, a folder or file that cannot be written, a full disk.
void noteWriteFailure(const SqliteDatabase& db)
{
    switch (db.errorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        WriteFailure::note(WriteFailure::Cause::busy);
        return;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        WriteFailure::note(WriteFailure::Cause::readOnly);
        return;
    case SQLITE_FULL:
        WriteFailure::note(WriteFailure::Cause::diskFull);
        return;
    default:
        WriteFailure::note(WriteFailure::Cause::unknown);
    }
}

bool ensureOpen()
{
    auto& s = state();
    if (s.db.isOpen())
        return true;
    if (!s.initAttempted || s.damaged)
        return false;
    return DatabaseManager::init();
}

std::vector<Match> readMatches(const std::optional<QString>& teamId)
{
    auto& s = state();
    s.lastReadPartial = false;
    s.lastReadFailed = false;
    if (!ensureOpen()) {
        s.lastReadPartial = true;
        s.lastReadFailed = true;
        return {};
    }
    const auto queried = queryRows(teamId);
    if (!queried) {
        s.lastReadPartial = true;
        s.lastReadFailed = true;
        return {};
    }
    const std::vector<StoredMatchRow>& rows = queried->rows;
    std::vector<Match> matches;
    int skipped = 0;
    try {
        matches = totalChars(rows) >= DatabaseManager::kWorkerDecodeThreshold ? decodeOnWorkers(rows)
                                                                               : DatabaseManager::decodeRows(rows);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("ERROR decoding matches (SQLite): ") + QString::fromUtf8(e.what());
        s.lastReadPartial = true;
        matches = DatabaseManager::decodeRowsLenient(rows, &skipped);
    }
    if (queried->skipped > 0) {
        s.lastReadPartial = true;
        skipped += queried->skipped;
    }
    if (!teamId)
        s.unreadableRows = skipped > 0;
    else if (skipped > 0)
        s.unreadableRows = true;
    if (teamId) {
        std::erase_if(matches, [&](const Match& m) { return m.teamId != *teamId; });
    }
    return matches;
}

// Streams the rows and reads each one's summary from its kept card or the row's own
// text, so a list of many long matches never holds their texts or their actions.
// With `pending`, rows without a card are left to MatchCardFill while it can still
// build them: they are not read, and `pending` says whether there were any. With
// `enough`, the read stops once it holds for the summaries read so far; `whole` then
// tells whether every row was read all the same.
using EnoughSummaries = std::function<bool(const std::vector<MatchSummary>&)>;
std::vector<MatchSummary> readSummaries(const std::optional<QString>& teamId, bool* pending = nullptr,
    const EnoughSummaries& enough = {}, bool* whole = nullptr)
{
    if (whole)
        *whole = true;
    auto& s = state();
    s.lastReadPartial = false;
    s.lastReadFailed = false;
    if (pending)
        *pending = false;
    if (!ensureOpen()) {
        s.lastReadPartial = true;
        s.lastReadFailed = true;
        return {};
    }
    const bool leaveToFill = pending && s.cards && !s.readOnly && !MatchCardFill::settled();
    SqliteStatement stmt = s.cards ? prepareCardRead(teamId, !leaveToFill) : SqliteStatement();
    const bool cards = stmt.isValid();
    if (!cards)
        stmt = prepareRead(teamId);
    if (!stmt.isValid()) {
        noteReadFailure();
        s.lastReadPartial = true;
        s.lastReadFailed = true;
        return {};
    }
    std::vector<MatchSummary> summaries;
    std::vector<MatchSummary> toKeep;
    int skipped = 0;
    bool rowsLeft = false;
    for (bool row = stmt.step(); row; row = stmt.step()) {
        if (enough && enough(summaries)) {
            // A row is left unread.
            rowsLeft = true;
            break;
        }
        const qint64 id = stmt.columnInt64(0);
        std::optional<QByteArray> fetched;
        std::string_view text;
        bool isText = false;
        if (cards && stmt.columnType(1) == SQLITE_TEXT) {
            if (std::optional<MatchSummary> kept = MatchCards::decode(stmt.columnTextView(1))) {
                kept->id = id;
                summaries.push_back(std::move(*kept));
                continue;
            }
            // Not a card this version wrote (or the mark of a text that could not be
            // summarised): the row's text decides, as without one.
            fetched = rowText(id);
            isText = fetched.has_value();
            if (fetched)
                text = std::string_view(fetched->constData(), size_t(fetched->size()));
        } else if (cards && leaveToFill) {
            *pending = true;
            continue;
        } else if (stmt.columnType(0) == SQLITE_INTEGER && stmt.columnType(2) == SQLITE_TEXT) {
            isText = true;
            text = stmt.columnTextView(2);
        }
        if (!isText) {
            // Skipped like a row that does not decode: the others are still there.
            ++skipped;
            qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: data is not text").arg(id);
            continue;
        }
        try {
            MatchSummary summary = MatchSummary::fromJsonText(text);
            summary.id = id;
            if (cards)
                toKeep.push_back(summary);
            if (!teamId || summary.teamId == *teamId)
                summaries.push_back(std::move(summary));
        } catch (const std::exception& e) {
            ++skipped;
            qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(id).arg(QString::fromUtf8(e.what()));
        }
    }
    const bool failed = stmt.failed();
    stmt = SqliteStatement();
    if (failed) {
        noteReadFailure();
        s.lastReadPartial = true;
        s.lastReadFailed = true;
        return {};
    }
    keepCards(toKeep);
    if (whole)
        *whole = !rowsLeft;
    if ((pending && *pending) || rowsLeft)
        s.lastReadPartial = true;  // not every match is listed yet
    if (skipped > 0) {
        s.lastReadPartial = true;
        s.unreadableRows = true;
    }
    return summaries;
}

std::vector<MatchSummary> summariesOf(const std::vector<Match>& matches)
{
    std::vector<MatchSummary> out;
    out.reserve(matches.size());
    for (const Match& match : matches)
        out.push_back(MatchSummary::of(match));
    return out;
}

std::vector<Match> demoMatches()
{
    return state().demoMatches ? state().demoMatches() : std::vector<Match>{};
}

// Fills the match's team and side. The side comes from the match's own team when it
// has one; the active team is used only for a match without a team.
void fillTeamAndSide(Match& match, bool mayCreateTeam)
{
    if (match.teamId && match.myTeamIsHome)
        return;
    std::optional<TeamProfile> team;
    if (match.teamId) {
        for (const auto& t : TeamsService::loadAll()) {
            if (t.id == *match.teamId) {
                team = t;
                break;
            }
        }
    } else {
        team = TeamsService::loadActive();
        // The user's side names the first team, never the opponent's.
        const QString name = match.myTeamNameFromMySide().trimmed();
        if (!team && mayCreateTeam && !name.isEmpty())
            team = TeamsService::create(name);
    }
    if (!team)
        return;
    if (!match.teamId)
        match.teamId = team->id;
    if (!match.myTeamIsHome) {
        if (auto side = match.resolveMyTeamIsHome(team->teamName))
            match.myTeamIsHome = side;
    }
}

void makeFilesPrivate()
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        AppPaths::makePrivateFile(DatabaseManager::filePath() + QLatin1String(suffix));
}

} // namespace

QString DatabaseManager::filePath() { return AppPaths::databasesDir() + u'/' + QLatin1String(kFileName); }

bool DatabaseManager::init()
{
    auto& db = state().db;
    if (db.isOpen())
        return true;
    const bool retry = state().initAttempted;
    state().initAttempted = true;
    if (state().damaged)
        return false;
    qInfo().noquote() << "Initializing SQLite...";
    // Player names and every match: the owner's alone, as the preferences are.
    AppPaths::makePrivateFolder(AppPaths::dataDir());
    AppPaths::makePrivateFolder(AppPaths::databasesDir());
    makeFilesPrivate();
    if (!DatabaseManager::folderWritable()) {
        // Not another program's doing: the matches are shown, and nothing is written.
        state().readOnly = db.openReadOnly(filePath());
        if (state().readOnly) {
            qInfo().noquote() << "SQLite ready (read-only folder).";
            return true;
        }
        qWarning().noquote() << "ERROR initializing SQLite: read-only folder without a readable database";
        return false;
    }
    // A retry runs while a screen waits: it gives another program's lock less time.
    bool ok = db.open(filePath(), retry ? kRetryBusyTimeoutMs : kBusyTimeoutMs);
    // A new file is made with the usual rights; the log and shared-memory files
    // SQLite makes later take the database file's.
    makeFilesPrivate();
    ok = ok && db.exec("PRAGMA journal_mode=WAL");
    std::optional<qint64> version = ok ? db.pragmaInt("user_version") : std::nullopt;
    ok = ok && version.has_value();
    if (ok && *version == 0) {
        ok = db.exec("BEGIN") && db.exec(kCreateTable) && db.exec("PRAGMA user_version = 1") && db.exec("COMMIT");
        if (!ok)
            db.exec("ROLLBACK");
    }
    // The table must be there and readable, whatever version an older file carries.
    ok = ok && db.prepare("SELECT id, date, data FROM matches LIMIT 0").isValid();
    if (!ok) {
        qWarning().noquote() << "ERROR initializing SQLite: " + db.errorMessage();
        // Not a database, or a malformed one: nothing may ever write to it.
        state().damaged = isDamage(db.errorCode());
        db.close();
        return false;
    }
    db.setBusyTimeout(kBusyTimeoutMs);
    // A touch's commit only writes the log; the worker folds it into the file.
    DatabaseManager::keepLogOf(db);
    state().checkpointer.start(filePath());
#ifdef Q_OS_UNIX
    // A commit returns once the system holds its pages: no crash of the application
    // can undo it. The worker has them on the disk right after; a touch no longer
    // waits for the disk, which other programs' writes can slow to hundreds of ms.
    db.exec("PRAGMA synchronous=NORMAL");
#endif
    state().zeroesFreedPages = db.pragmaInt("secure_delete") == 1;
    ensureReadIndexes();
    qInfo().noquote() << "SQLite ready.";
    return true;
}

// Whether the store is open does not depend on the writes in flight: asked without waiting for them.
bool DatabaseManager::isOpen() { return stateNow().db.isOpen(); }

bool DatabaseManager::folderWritable()
{
    const QFileInfo folder(AppPaths::databasesDir());
    const QFileInfo file(filePath());
    return folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable());
}

bool DatabaseManager::openedReadOnly() { return stateNow().readOnly && stateNow().db.isOpen(); }

void DatabaseManager::close()
{
    MatchCardFill::stop();
    // The writer's connection and the checkpointer's first: the last one to close folds
    // the log in and removes it.
    state().writer.stop();
    state().checkpointer.stop();
    state().db.close();
    state().cards = false;
    state().readOnly = false;
    state().initAttempted = false;
    state().damaged = false;
    state().lastReadFailed = false;
    state().lastReadPartial = false;
    state().unreadableRows = false;
}

std::vector<Match> DatabaseManager::getAllMatches()
{
    if (DemoMode::active())
        return demoMatches();
    return readMatches(std::nullopt);
}

std::vector<Match> DatabaseManager::getMatchesOfActiveTeam()
{
    const auto teamId = TeamsService::activeId();
    if (DemoMode::active()) {
        auto matches = demoMatches();
        std::erase_if(matches, [&](const Match& m) { return !teamId || m.teamId != *teamId; });
        return matches;
    }
    if (!teamId) {
        state().lastReadPartial = false;
        return {};
    }
    return readMatches(teamId);
}

std::vector<Match> DatabaseManager::getPlayedMatchesOfActiveTeam()
{
    auto matches = getMatchesOfActiveTeam();
    std::erase_if(matches, [](const Match& m) { return m.isPlanned(); });
    return matches;
}

std::optional<Match> DatabaseManager::getMatch(qint64 id)
{
    auto& db = state().db;
    if (!db.isOpen())
        return std::nullopt;
    SqliteStatement stmt = db.prepare("SELECT id, data FROM matches WHERE id = ?");
    if (!stmt.isValid() || !stmt.bind(1, id) || !stmt.step())
        return std::nullopt;
    try {
        return decodeOne({stmt.columnInt64(0), stmt.columnText(1)});
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(id).arg(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::vector<Player> DatabaseManager::getLatestRoster()
{
    // A planned fixture or a match without players is no roster to offer.
    if (DemoMode::active()) {
        for (auto& match : getPlayedMatchesOfActiveTeam()) {
            if (!match.players.empty())
                return std::move(match.players);
        }
        return {};
    }
    // Newest first, decoding one match at a time until one has a roster; a match
    // that cannot be decoded is passed over as the whole read would skip it.
    for (const MatchSummary& summary : getMatchSummariesOfActiveTeam()) {
        if (summary.isPlanned())
            continue;
        std::optional<Match> match = getMatch(summary.id);
        if (match && !match->players.empty())
            return std::move(match->players);
    }
    return {};
}

std::vector<MatchSummary> DatabaseManager::getAllMatchSummaries()
{
    if (DemoMode::active())
        return summariesOf(demoMatches());
    return readSummaries(std::nullopt);
}

DatabaseManager::EveryMatchHas DatabaseManager::whatEveryMatchHas()
{
    auto& s = state();
    const EveryMatchHas unknown;
    if (DemoMode::active() || !ensureOpen() || !s.cards)
        return unknown;
    // The cards of this version, from their index: a few hundred bytes a row.
    SqliteStatement kept = s.db.prepare("SELECT id, team_id IS NOT NULL, card FROM match_cards "
                                        "INDEXED BY match_cards_by_rule WHERE rule = ?1");
    if (!kept.isValid() || !kept.bind(1, qint64(MatchCards::kRule)))
        return unknown;
    EveryMatchHas every{true, true};
    std::vector<qint64> summarised;
    while (kept.step()) {
        if (kept.columnType(2) != SQLITE_TEXT)
            return unknown;
        summarised.push_back(kept.columnInt64(0));
        const std::string_view card = kept.columnTextView(2);
        // The mark of a text that cannot be summarised: no read of the summaries
        // returns that row.
        if (card == MatchCards::kUnreadable)
            continue;
        every.team = every.team && kept.columnInt64(1) != 0;
        every.side = every.side && MatchCards::sideOf(card).has_value();
        if (!every.team && !every.side)
            return unknown;
    }
    if (kept.failed())
        return unknown;
    // Every row must have one: a row without is read from its text.
    std::sort(summarised.begin(), summarised.end());
    SqliteStatement rows = s.db.prepare("SELECT id FROM matches INDEXED BY matches_by_date");
    if (!rows.isValid())
        return unknown;
    while (rows.step()) {
        if (!std::binary_search(summarised.begin(), summarised.end(), rows.columnInt64(0)))
            return unknown;
    }
    return rows.failed() ? unknown : every;
}

std::vector<MatchSummary> DatabaseManager::getMatchSummariesOfActiveTeam()
{
    const auto teamId = TeamsService::activeId();
    if (DemoMode::active())
        return summariesOf(getMatchesOfActiveTeam());
    if (!teamId) {
        state().lastReadPartial = false;
        return {};
    }
    return readSummaries(teamId);
}

std::vector<MatchSummary> DatabaseManager::getListedMatchSummaries(bool* pending)
{
    if (pending)
        *pending = false;
    const auto teamId = TeamsService::activeId();
    if (DemoMode::active())
        return teamId ? getMatchSummariesOfActiveTeam() : getAllMatchSummaries();
    return readSummaries(teamId, pending);
}

std::vector<MatchSummary> DatabaseManager::getFirstListedMatchSummaries(
    const std::function<bool(const std::vector<MatchSummary>&)>& enough, bool* pending, bool* whole)
{
    if (pending)
        *pending = false;
    if (whole)
        *whole = true;
    const auto teamId = TeamsService::activeId();
    if (DemoMode::active())
        return teamId ? getMatchSummariesOfActiveTeam() : getAllMatchSummaries();
    return readSummaries(teamId, pending, enough, whole);
}

std::optional<Match> DatabaseManager::loadMatch(qint64 id, QString* error)
{
    if (DemoMode::active()) {
        for (auto& match : demoMatches()) {
            if (match.id == id)
                return std::move(match);
        }
        if (error)
            *error = QStringLiteral("no demo match %1").arg(id);
        return std::nullopt;
    }
    auto& db = state().db;
    SqliteStatement stmt = db.isOpen() ? db.prepare("SELECT id, data FROM matches WHERE id = ?") : SqliteStatement();
    if (!stmt.isValid() || !stmt.bind(1, id)) {
        if (error)
            *error = db.isOpen() ? db.errorMessage() : QStringLiteral("the match database is not open");
        return std::nullopt;
    }
    if (!stmt.step()) {
        if (error)
            *error = stmt.failed() ? db.errorMessage() : QStringLiteral("no match %1").arg(id);
        return std::nullopt;
    }
    try {
        return decodeOne({stmt.columnInt64(0), stmt.columnText(1)});
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(id).arg(QString::fromUtf8(e.what()));
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

namespace {

// The disk refused to sync a commit made before: from now on each commit waits for
// the disk itself, so that a refusal is reported with the write that meets it. The
// write about to be made stores its whole match again.
void syncInlineAfterARefusal()
{
    if (state().checkpointer.takeSyncFailure()) {
        qWarning() << "SQLite: the disk refused a sync; every write now waits for the disk";
        state().waitsForTheDisk = true;
        state().db.exec("PRAGMA synchronous=FULL");
    }
}

// Checks that the match may be written and makes what its save writes; nothing, with
// the result to report, when there is nothing to write (demo mode, a refusal, a text
// that could not be made, a store that cannot be opened). Fills a missing uid, team and side.
// A copy of `match` that shares its actions instead of cloning them (as Match's copy
// does): the lists are copied, the actions are the same objects, so the texts kept
// for them are found again. The actions are lent out of the match while it is copied.
Match copySharingActions(Match& match)
{
    std::vector<ActionPtr> all = std::exchange(match.allActions, {});
    std::vector<std::vector<ActionPtr>> lists;
    lists.reserve(match.players.size());
    for (Player& player : match.players)
        lists.push_back(std::exchange(player.actions, {}));
    const auto giveBack = [&] {
        match.allActions = std::move(all);
        for (size_t i = 0; i < lists.size(); ++i)
            match.players[i].actions = std::move(lists[i]);
    };
    std::optional<Match> copy;
    try {
        copy.emplace(match);
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
    copy->allActions = match.allActions;
    for (size_t i = 0; i < lists.size(); ++i)
        copy->players[i].actions = match.players[i].actions;
    return std::move(*copy);
}

// Everything a save does before the match is encoded: the checks that refuse it, the
// uid, team and side it is filled in with, the store opened. Nothing when it is not
// written (`result` says why).
std::optional<RowWrite> prepareRow(Match& match, const DatabaseManager::SaveOptions& options, WriteResult& result)
{
    result = WriteResult::saved;
    if (DemoMode::active())
        return std::nullopt;
    result = WriteResult::refused;
    if (ReadOnlyMode::blocksWrites())
        return std::nullopt;
    result = WriteResult::failed;

    if (!match.uid)
        match.uid = Match::newUid();
    fillTeamAndSide(match, options.mayCreateTeam);

    RowWrite write;
    write.id = match.id;
    write.date = match.date.toIso();
    write.hasEvent = match.eventId.has_value();
    if (!ensureOpen() || state().readOnly)
        return std::nullopt;
    syncInlineAfterARefusal();
    return write;
}

// The row's text and, where the file keeps cards, its card; false when the match
// cannot be encoded (said in the log).
bool encodeRow(RowWrite& write, const Match& match, MatchTextCache* texts, bool keepsCards)
{
    try {
        write.text = texts ? MatchTextWriter::write(match, *texts) : MatchTextWriter::write(match);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("ERROR saving match (SQLite): ") + QString::fromUtf8(e.what());
        return false;
    }
    // The figures' shots are lent by the texts just written; a new row's card takes
    // its id once the row has one.
    if (keepsCards)
        write.card = cardOf(match, texts);
    return true;
}

std::optional<RowWrite> prepareSave(Match& match, const DatabaseManager::SaveOptions& options, WriteResult& result)
{
    // The texts are the writer's while a background save of theirs is in flight.
    if (options.texts)
        DatabaseManager::waitForBackgroundSaves();
    std::optional<RowWrite> write = prepareRow(match, options, result);
    if (write && !encodeRow(*write, match, options.texts, state().cards))
        return std::nullopt;
    return write;
}

// Writes the row and its card under one savepoint, so that a caller's own transaction
// holds both. False when the row was not written (`problem` says why), or when an
// update found no row: the row is gone (deleted or replaced elsewhere), and saying
// "saved" would lose every later touch. A card that cannot be written is read from
// the text later.
bool storeRow(SqliteDatabase& db, RowWrite& write, bool zeroesFreedPages, QString& problem)
{
    const bool outerTransaction = db.inTransaction();
    if (!db.exec("SAVEPOINT save_match")) {
        problem = db.errorMessage();
        qWarning().noquote() << "ERROR saving match (SQLite): " + problem;
        return false;
    }
    const bool wasNew = !write.id;
    // Where SQLite is built to clear every page it frees, an update would write the
    // row's previous text a second time, as zeros: half of what a touch writes. Those
    // pages hold this same match as it was before the change (and the log keeps that
    // version anyway), so the update leaves them; pages of the tree are still cleared,
    // which costs no extra write. Other deletions keep clearing everything.
    const bool leaveFreedPages = !wasNew && zeroesFreedPages && db.exec("PRAGMA secure_delete=FAST");
    bool stored = writeRowAndCard(db, write, problem);
    if (leaveFreedPages)
        db.exec("PRAGMA secure_delete=ON");
    if (stored && !db.exec("RELEASE save_match")) {
        stored = false;
        problem = db.errorMessage();
    }
    if (!stored) {
        qWarning().noquote() << "ERROR saving match (SQLite): " + problem;
        db.exec("ROLLBACK TO save_match");
        db.exec("RELEASE save_match");
        // A commit that still failed must not leave every later save in an open transaction.
        if (!outerTransaction && db.inTransaction())
            db.exec("ROLLBACK");
        if (wasNew)
            write.id.reset();
    }
    return stored;
}

// A stored match is announced to whoever shows stored matches.
void announceStored(bool hasEvent)
{
    ChangeSignal::notify();
    if (hasEvent)
        RescheduleRequest::raise();
}

// Sets up a connection the writer opened as the store's own is set up.
bool setUpWriterConnection(SqliteDatabase& db, bool waitsForTheDisk)
{
    db.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
    DatabaseManager::keepLogOf(db);
#ifdef Q_OS_UNIX
    return db.exec(waitsForTheDisk ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
#else
    return true;
#endif
}

} // namespace

bool DatabaseManager::waitUntilOnDisk() { return state().checkpointer.waitSynced(); }

void DatabaseManager::keepLogOf(SqliteDatabase& db)
{
    db.onLogWritten([](int pages) { stateNow().checkpointer.committed(pages); });
}

WriteResult DatabaseManager::saveMatch(Match& match) { return saveMatch(match, SaveOptions{}); }

WriteResult DatabaseManager::saveMatch(Match& match, const SaveOptions& options)
{
    WriteResult result = WriteResult::failed;
    std::optional<RowWrite> write = prepareSave(match, options, result);
    if (!write)
        return result;
    QString problem;
    if (!storeRow(state().db, *write, state().zeroesFreedPages, problem))
        return WriteResult::failed;
    match.id = write->id;
    announceStored(write->hasEvent);
    return WriteResult::saved;
}

void DatabaseManager::saveMatchInBackground(Match& match, const SaveOptions& options, QObject* context,
                                            std::function<void(WriteResult)> done)
{
    // A new match must know its row's id before anything else refers to it.
    if (!match.id) {
        done(saveMatch(match, options));
        return;
    }
    WriteResult result = WriteResult::failed;
    std::optional<RowWrite> write = prepareRow(match, options, result);
    if (!write) {
        done(result);
        return;
    }
    // The text of a long match and its card are made on the writer, from a copy of the
    // match as it is now: the window's thread only copies the lists (the actions are
    // shared, and a touch's own action is complete before its save), so a touch costs
    // it the same on a match of any length. Later changes to the match do not reach
    // the copy; the next save writes them.
    auto snapshot = std::make_shared<const Match>(copySharingActions(match));
    MatchTextCache* texts = options.texts;
    const bool keepsCards = state().cards;
    const bool waitsForTheDisk = state().waitsForTheDisk;
    const bool zeroesFreedPages = state().zeroesFreedPages;
    QPointer<QObject> answerTo(context);
    state().writer.post(
        filePath(), [waitsForTheDisk](SqliteDatabase& db) { return setUpWriterConnection(db, waitsForTheDisk); },
        [write = std::move(*write), snapshot = std::move(snapshot), texts, keepsCards, zeroesFreedPages, answerTo,
            done = std::move(done)](SqliteDatabase& db) mutable {
            QString problem = QStringLiteral("the file could not be opened");
            const bool encoded = encodeRow(write, *snapshot, texts, keepsCards);
            const bool stored = encoded && db.isOpen() && storeRow(db, write, zeroesFreedPages, problem);
            if (encoded && !db.isOpen())
                qWarning().noquote() << "ERROR saving match (SQLite): " + problem;
            const bool hasEvent = write.hasEvent;
            // Told on the window's thread; the texts written and the copy are freed here.
            write = RowWrite{};
            snapshot.reset();
            QMetaObject::invokeMethod(
                qApp, [stored, hasEvent] { if (stored) announceStored(hasEvent); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                qApp,
                [answerTo, stored, done = std::move(done)] {
                    if (answerTo)
                        done(stored ? WriteResult::saved : WriteResult::failed);
                },
                Qt::QueuedConnection);
        });
}

void DatabaseManager::prepareBackgroundSaves(qint64 id)
{
    // Neither opens the store nor waits for the saves in flight: it only readies.
    State& s = stateNow();
    if (DemoMode::active() || ReadOnlyMode::blocksWrites() || !s.db.isOpen() || s.readOnly)
        return;
    const bool waitsForTheDisk = s.waitsForTheDisk;
    s.writer.post(
        filePath(), [waitsForTheDisk](SqliteDatabase& db) { return setUpWriterConnection(db, waitsForTheDisk); },
        [id](SqliteDatabase& db) {
            SqliteStatement& stmt = db.kept("SELECT length(CAST(data AS BLOB)) FROM matches WHERE id = ?1");
            if (stmt.isValid() && stmt.bind(1, id))
                stmt.step();
            stmt.reset();
        },
        MatchWriter::Awaited::no);
}

void DatabaseManager::waitForBackgroundSaves() { stateNow().writer.waitIfPostedHere(); }

bool DatabaseManager::writableWithin(int waitMs)
{
    auto& db = state().db;
    if (!db.isOpen() || state().readOnly)
        return true;
    db.setBusyTimeout(waitMs);
    const bool begun = db.exec("BEGIN IMMEDIATE");
    const int error = db.errorCode();
    db.setBusyTimeout(kBusyTimeoutMs);
    if (begun)
        db.exec("ROLLBACK");
    return begun || (error != SQLITE_BUSY && error != SQLITE_LOCKED);
}

bool DatabaseManager::waitForWriteLock(int timeoutMs)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        return true;
    SqliteDatabase db;
    if (!db.open(path, timeoutMs))
        return false;
    const bool begun = db.exec("BEGIN IMMEDIATE");
    if (begun)
        db.exec("ROLLBACK");
    return begun;
}

WriteResult DatabaseManager::deleteMatch(qint64 id, bool trash, int busyWaitMs)
{
    if (DemoMode::active() || ReadOnlyMode::blocksWrites())
        return WriteResult::refused;
    auto& db = state().db;
    if (!ensureOpen() || state().readOnly) {
        if (state().readOnly || !DatabaseManager::folderWritable())
            WriteFailure::note(WriteFailure::Cause::readOnly);
        return WriteResult::failed;
    }
    syncInlineAfterARefusal();

    std::optional<Match> copy;
    if (trash && state().trashRecorder) {
        copy = getMatch(id);
        // A row that cannot be read could not be restored from the trash: it stays
        // rather than go without a copy.
        if (!copy) {
            SqliteStatement exists = db.prepare("SELECT 1 FROM matches WHERE id = ?");
            if (!exists.isValid() || !exists.bind(1, id) || exists.step()) {
                qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: eliminazione rifiutata").arg(id);
                return WriteResult::failed;
            }
        }
    }

    db.setBusyTimeout(busyWaitMs);
    const bool begun = db.exec("BEGIN IMMEDIATE");
    db.setBusyTimeout(kBusyTimeoutMs);
    if (!begun) {
        qWarning().noquote() << "ERROR deleting match (SQLite): " + db.errorMessage();
        noteWriteFailure(db);
        return WriteResult::failed;
    }
    SqliteStatement stmt = db.prepare("DELETE FROM matches WHERE id = ?");
    const bool deleted = stmt.isValid() && stmt.bind(1, id) && (stmt.step(), stmt.done());
    stmt = SqliteStatement();
    if (!deleted) {
        qWarning().noquote() << "ERROR deleting match (SQLite): " + db.errorMessage();
        noteWriteFailure(db);
        db.exec("ROLLBACK");
        return WriteResult::failed;
    }
    // The trash copy is written while the deletion can still be undone: if it cannot
    // be kept, the match stays.
    if (copy && !state().trashRecorder(*copy)) {
        qWarning().noquote() << QStringLiteral("Cestino: partita %1 non registrata, eliminazione annullata").arg(id);
        db.exec("ROLLBACK");
        return WriteResult::failed;
    }
    if (!db.exec("COMMIT")) {
        qWarning().noquote() << "ERROR deleting match (SQLite): " + db.errorMessage();
        noteWriteFailure(db);
        db.exec("ROLLBACK");
        return WriteResult::failed;
    }
    ChangeSignal::notify();
    return WriteResult::saved;
}

namespace {

int deleteSelected(const std::function<bool(const Match&)>& selects)
{
    auto& db = state().db;
    if (!db.isOpen())
        return 0;
    std::vector<qint64> ids;
    for (const auto& match : DatabaseManager::getAllMatches()) {
        if (match.id && selects(match))
            ids.push_back(*match.id);
    }
    int deleted = 0;
    for (qint64 id : ids) {
        SqliteStatement stmt = db.prepare("DELETE FROM matches WHERE id = ?");
        if (stmt.isValid() && stmt.bind(1, id) && (stmt.step(), stmt.done()))
            deleted += db.changes();
        else
            qWarning().noquote() << "ERROR deleting match (SQLite): " + db.errorMessage();
    }
    return deleted;
}

} // namespace

int DatabaseManager::deleteMatchesOfTeams(const QSet<QString>& teamIds)
{
    if (DemoMode::active() || teamIds.isEmpty())
        return 0;
    return deleteSelected([&](const Match& m) { return m.teamId && teamIds.contains(*m.teamId); });
}

int DatabaseManager::deleteMatchesExceptTeams(const QSet<QString>& keepTeamIds)
{
    if (DemoMode::active())
        return 0;
    return deleteSelected([&](const Match& m) { return !m.teamId || !keepTeamIds.contains(*m.teamId); });
}

void DatabaseManager::deleteAllMatches()
{
    if (DemoMode::active() || !state().db.isOpen())
        return;
    if (!state().db.exec("DELETE FROM matches"))
        qWarning().noquote() << "ERROR deleting matches (SQLite): " + state().db.errorMessage();
}

namespace {

bool recordRestoreMark(SqliteDatabase& db, const QString& restoreMark)
{
    SqliteStatement stmt = db.exec(kCreateRestoreMarks) ? db.prepare("INSERT INTO restore_marks (id) VALUES (?)")
                                                        : SqliteStatement();
    return stmt.isValid() && stmt.bind(1, restoreMark) && (stmt.step(), stmt.done());
}

} // namespace

WriteResult DatabaseManager::insertMatches(std::vector<Match>& matches,
                                          const std::function<bool(const MatchSummary&)>& replaces,
                                          const QString& restoreMark, bool skipRowsTheStoreRefuses)
{
    if (DemoMode::active() || ReadOnlyMode::blocksWrites())
        return WriteResult::refused;
    if (matches.empty() && !replaces && restoreMark.isEmpty())
        return WriteResult::saved;
    std::vector<QByteArray> texts;
    texts.reserve(matches.size());
    try {
        for (Match& match : matches) {
            match.id.reset();
            if (!match.uid)
                match.uid = Match::newUid();
            fillTeamAndSide(match, true);
            texts.push_back(MatchTextWriter::write(match));
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("ERROR saving match (SQLite): ") + QString::fromUtf8(e.what());
        return WriteResult::failed;
    }
    auto& db = state().db;
    if (!ensureOpen())
        return WriteResult::failed;
    syncInlineAfterARefusal();
    if (!db.exec("BEGIN IMMEDIATE")) {
        qWarning().noquote() << "ERROR saving matches (SQLite): " + db.errorMessage();
        return WriteResult::failed;
    }
    auto fail = [&db, &matches](const QString& problem = {}) {
        qWarning().noquote() << "ERROR saving matches (SQLite): " + (problem.isEmpty() ? db.errorMessage() : problem);
        db.exec("ROLLBACK");
        for (Match& match : matches)
            match.id.reset();
        return WriteResult::failed;
    };
    if (replaces) {
        std::vector<qint64> doomed;
        {
            SqliteStatement stmt = db.prepare("SELECT id, data FROM matches");
            if (!stmt.isValid())
                return fail();
            while (stmt.step()) {
                if (stmt.columnType(0) != SQLITE_INTEGER || stmt.columnType(1) != SQLITE_TEXT)
                    continue;
                try {
                    if (replaces(MatchSummary::fromJsonText(stmt.columnTextView(1))))
                        doomed.push_back(stmt.columnInt64(0));
                } catch (const std::exception&) {
                    // A row nobody can read is not known to belong to what is replaced.
                }
            }
            if (stmt.failed())
                return fail();
        }
        for (qint64 id : doomed) {
            SqliteStatement stmt = db.prepare("DELETE FROM matches WHERE id = ?");
            if (!stmt.isValid() || !stmt.bind(1, id) || (stmt.step(), !stmt.done()))
                return fail();
        }
    }
    for (size_t i = 0; i < matches.size(); ++i) {
        QString problem;
        if (!writeRow(db, state().cards, matches[i], texts[i], problem)) {
            // A refused row undoes only its own statement; anything worse ends the transaction.
            if (!skipRowsTheStoreRefuses || !db.inTransaction())
                return fail(problem);
            qWarning().noquote() << "ERROR saving match (SQLite): " + problem;
            matches[i].id.reset();
        }
    }
    if (!restoreMark.isEmpty() && !recordRestoreMark(db, restoreMark))
        return fail();
    if (!db.exec("COMMIT"))
        return fail();
    ChangeSignal::notify();
    if (std::any_of(matches.begin(), matches.end(), [](const Match& m) { return m.eventId.has_value(); }))
        RescheduleRequest::raise();
    return WriteResult::saved;
}

DatabaseManager::BulkInsert::BulkInsert() = default;

DatabaseManager::BulkInsert::~BulkInsert() { rollback(); }

WriteResult DatabaseManager::BulkInsert::open()
{
    if (DemoMode::active() || ReadOnlyMode::blocksWrites())
        return WriteResult::refused;
    // The interface's connection makes the file, its table and its journal mode first.
    if (!ensureOpen() || state().readOnly)
        return WriteResult::failed;
    cards_ = state().cards;
    db_ = std::make_unique<SqliteDatabase>();
    if (!db_->open(filePath(), kBusyTimeoutMs)) {
        qWarning().noquote() << "ERROR saving matches (SQLite): " + db_->errorMessage();
        db_.reset();
        return WriteResult::failed;
    }
    // The log this transaction fills is folded in by checkpoint(), on the worker,
    // instead of on this connection's commit.
    db_->exec("PRAGMA wal_autocheckpoint=0");
    return WriteResult::saved;
}

bool DatabaseManager::BulkInsert::failed()
{
    // A refused row's statement is reset at once, which may clear the connection's code.
    full_ = full_ || (db_ && db_->errorCode() == SQLITE_FULL) || problem_ == QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
    return false;
}

bool DatabaseManager::BulkInsert::begin()
{
    if (!db_)
        return false;
    if (!db_->exec("BEGIN IMMEDIATE"))
        return failed();
    inTransaction_ = true;
    SqliteStatement stmt = db_->prepare("SELECT coalesce(max(id), 0) FROM matches");
    if (!stmt.isValid() || !stmt.step())
        return failed();
    lastStoredId_ = stmt.columnInt64(0);
    return true;
}

bool DatabaseManager::BulkInsert::forEachStored(const std::function<void(qint64, std::string_view)>& visit)
{
    if (!inTransaction_)
        return false;
    SqliteStatement stmt = db_->prepare("SELECT id, data FROM matches WHERE id <= ?");
    if (!stmt.isValid() || !stmt.bind(1, lastStoredId_))
        return false;
    while (stmt.step()) {
        if (stmt.columnType(0) == SQLITE_INTEGER && stmt.columnType(1) == SQLITE_TEXT)
            visit(stmt.columnInt64(0), stmt.columnTextView(1));
    }
    return !stmt.failed();
}

bool DatabaseManager::BulkInsert::removeStored(const std::function<bool(const MatchSummary&)>& replaces)
{
    std::vector<qint64> doomed;
    const bool read = forEachStored([&](qint64 id, std::string_view text) {
        try {
            if (replaces(MatchSummary::fromJsonText(text)))
                doomed.push_back(id);
        } catch (const std::exception&) {
            // A row nobody can read is not known to belong to what is replaced.
        }
    });
    if (!read)
        return false;
    for (qint64 id : doomed) {
        SqliteStatement stmt = db_->prepare("DELETE FROM matches WHERE id = ?");
        if (!stmt.isValid() || !stmt.bind(1, id) || (stmt.step(), !stmt.done()))
            return failed();
    }
    return true;
}

bool DatabaseManager::BulkInsert::insert(std::vector<Match>& matches, const std::vector<QByteArray>& texts)
{
    if (!inTransaction_)
        return false;
    for (size_t i = 0; i < matches.size(); ++i) {
        // Always a new row: the match takes its id.
        matches[i].id.reset();
        if (!writeRow(*db_, cards_, matches[i], texts[i], problem_))
            return failed();
        anyEvent_ = anyEvent_ || matches[i].eventId.has_value();
        ++inserted_;
    }
    return true;
}

WriteResult DatabaseManager::BulkInsert::commit(const QString& restoreMark)
{
    if (!inTransaction_ || (!restoreMark.isEmpty() && !recordRestoreMark(*db_, restoreMark)) || !db_->exec("COMMIT")) {
        (void)failed();
        qWarning().noquote() << "ERROR saving matches (SQLite): " + errorMessage();
        rollback();
        return WriteResult::failed;
    }
    inTransaction_ = false;
    return WriteResult::saved;
}

void DatabaseManager::BulkInsert::holdCheckpoints() { state().checkpointer.hold(); }

void DatabaseManager::BulkInsert::announce()
{
    ChangeSignal::notify();
    if (anyEvent_)
        RescheduleRequest::raise();
}

void DatabaseManager::BulkInsert::flushLog()
{
    if (!db_ || !db_->flushCache())
        return;
#ifdef Q_OS_UNIX
    // Any descriptor of the file syncs its data; SQLite's own is not reachable.
    const int fd = ::open(QFile::encodeName(filePath() + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

void DatabaseManager::BulkInsert::checkpoint()
{
    if (db_ && !inTransaction_)
        db_->exec("PRAGMA wal_checkpoint(PASSIVE)");
}

void DatabaseManager::BulkInsert::checkpointed() { state().checkpointer.release(); }

void DatabaseManager::BulkInsert::rollback()
{
    if (db_ && inTransaction_) {
        db_->exec("ROLLBACK");
        // What the transaction wrote stays in the write-ahead log until the log starts
        // over: a restore that failed for want of space would keep the disk full. The
        // log is cut to nothing now unless another connection still reads it; then the
        // store's own checkpoints start it over later. Nobody is waited for.
        db_->setBusyTimeout(0);
        db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        db_->setBusyTimeout(kBusyTimeoutMs);
    }
    inTransaction_ = false;
}

QString DatabaseManager::BulkInsert::errorMessage() const
{
    // A refused row's statement is reset at once, which clears the connection's own message.
    if (!problem_.isEmpty())
        return problem_;
    return db_ ? db_->errorMessage() : QStringLiteral("the match file is not open");
}

void DatabaseManager::prepareForInsert(std::vector<Match>& matches)
{
    if (DemoMode::active() || ReadOnlyMode::blocksWrites())
        return;
    for (Match& match : matches) {
        if (!match.uid)
            match.uid = Match::newUid();
        fillTeamAndSide(match, true);
    }
}

std::optional<bool> DatabaseManager::hasRestoreMark(const QString& mark)
{
    auto& db = state().db;
    if (!ensureOpen())
        return std::nullopt;
    SqliteStatement stmt = db.prepare("SELECT 1 FROM restore_marks WHERE id = ?");
    if (!stmt.isValid()) {
        // No restore ever committed here: the table is made by the first one.
        SqliteStatement table = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'restore_marks'");
        if (!table.isValid())
            return std::nullopt;
        const bool exists = table.step();
        return table.failed() || exists ? std::nullopt : std::optional<bool>(false);
    }
    if (!stmt.bind(1, mark))
        return std::nullopt;
    const bool found = stmt.step();
    if (stmt.failed())
        return std::nullopt;
    return found;
}

void DatabaseManager::clearRestoreMarks()
{
    auto& db = state().db;
    if (db.isOpen() && !db.exec("DELETE FROM restore_marks") && db.prepare("SELECT 1 FROM restore_marks").isValid())
        qWarning().noquote() << "SQLite: restore marks not cleared: " + db.errorMessage();
}

std::vector<Match> DatabaseManager::decodeRows(const std::vector<StoredMatchRow>& rows)
{
    std::vector<Match> matches;
    matches.reserve(rows.size());
    for (const auto& row : rows)
        matches.push_back(decodeOne(row));
    return matches;
}

std::vector<Match> DatabaseManager::decodeRowsLenient(const std::vector<StoredMatchRow>& rows, int* skipped)
{
    std::vector<Match> matches;
    int missed = 0;
    for (const auto& row : rows) {
        try {
            matches.push_back(decodeOne(row));
        } catch (const std::exception& e) {
            ++missed;
            qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(row.id).arg(QString::fromUtf8(e.what()));
        }
    }
    if (skipped)
        *skipped = missed;
    return matches;
}

bool DatabaseManager::lastReadPartial() { return state().lastReadPartial; }

bool DatabaseManager::lastReadFailed() { return state().lastReadFailed; }

bool DatabaseManager::unavailable()
{
    const auto& s = state();
    return s.initAttempted && (!s.db.isOpen() || s.lastReadFailed);
}

bool DatabaseManager::damaged() { return stateNow().damaged; }

bool DatabaseManager::hasUnreadableRows() { return state().unreadableRows; }

void DatabaseManager::setTrashRecorder(std::function<bool(const Match&)> recorder)
{
    state().trashRecorder = std::move(recorder);
}

void DatabaseManager::setDemoMatchesProvider(std::function<std::vector<Match>()> provider)
{
    state().demoMatches = std::move(provider);
}

void DatabaseManager::serveDemoMatches()
{
    setDemoMatchesProvider([] { return DemoData::matches(); });
}

bool DatabaseManager::execForTests(const char* sql) { return state().db.exec(sql); }

std::optional<qint64> DatabaseManager::insertRawRowForTests(const QString& date, const QByteArray& data)
{
    auto& db = state().db;
    SqliteStatement stmt = db.prepare("INSERT INTO matches (date, data) VALUES (?, ?)");
    if (!stmt.isValid() || !stmt.bind(1, date) || !stmt.bind(2, data) || (stmt.step(), !stmt.done()))
        return std::nullopt;
    return db.lastInsertRowId();
}
