#include "logic/scouting/OpenMatch.h"

#include "logic/persistence/DatabaseManager.h"

#include <QDebug>

OpenMatch::OpenMatch(std::shared_ptr<Match> match, QObject* parent)
    : QObject(parent)
    , match_(match ? std::move(match) : std::make_shared<Match>())
{
    // The first touch's save then writes that touch alone, as every later one does,
    // instead of every action of a long match while the scout waits for the score.
    if (!match_->allActions.empty()) {
        try {
            MatchTextWriter::write(*match_, texts_);
        } catch (const std::exception&) {
            // Its first save refuses it and says why.
            texts_.clear();
        }
    }
    if (match_->id)
        DatabaseManager::prepareBackgroundSaves(*match_->id);
}

OpenMatch::~OpenMatch()
{
    if (!DatabaseManager::waitUntilOnDisk())
        qWarning() << "The disk refused to keep the last saves of the match; every later write waits for the disk";
}

void OpenMatch::setProblemReporter(QObject* context, ProblemReporter reporter)
{
    std::erase_if(reporters_, [context](const Reporter& r) { return !r.context || r.context == context; });
    if (context && reporter)
        reporters_.push_back({ context, std::move(reporter) });
}

WriteResult OpenMatch::store(Match& match, const WayBack& wayBack)
{
    DatabaseManager::SaveOptions options;
    options.texts = &texts_;
    const WriteResult result = DatabaseManager::saveMatch(match, options);
    if (result != WriteResult::saved)
        report(result, wayBack);
    return result;
}

void OpenMatch::report(WriteResult result, const WayBack& wayBack)
{
    std::erase_if(reporters_, [](const Reporter& r) { return !r.context; });
    if (reporters_.empty()) {
        qWarning() << "The open match was not stored and no screen is there to say so";
        return;
    }
    // Copied: the reporter may install another one while it runs.
    const ProblemReporter reporter = reporters_.back().report;
    reporter(result, wayBack);
}

bool OpenMatch::commit(WayBack wayBack)
{
    const bool saved = store(*match_, wayBack) == WriteResult::saved;
    Q_EMIT changed();
    return saved;
}

void OpenMatch::commitInBackground(std::function<void(bool saved)> done)
{
    // A match with a row is shown at once, before its text is made and written: the
    // score does not wait for the encoding of thousands of actions, nor for the disk.
    // A new match's first save is made within the call and announced with its answer.
    const bool shownFirst = match_->id.has_value();
    if (shownFirst)
        Q_EMIT changed();
    DatabaseManager::SaveOptions options;
    options.texts = &texts_;
    DatabaseManager::saveMatchInBackground(
        *match_, options, this, [this, shownFirst, done = std::move(done)](WriteResult result) {
            if (result != WriteResult::saved)
                report(result, {});
            if (!shownFirst)
                Q_EMIT changed();
            done(result == WriteResult::saved);
        });
}

void OpenMatch::changeInPlace(const std::function<void()>& change)
{
    DatabaseManager::waitForBackgroundSaves();
    change();
}

void OpenMatch::announce()
{
    Q_EMIT changed();
}

bool OpenMatch::addAction(const ActionPtr& action)
{
    return action && match_->addAction(action);
}

OpenMatch::Undo OpenMatch::undoLast(int setNumber)
{
    Undo undo;
    undo.event = match_->undoLastEventOfSet(setNumber);
    if (undo.any())
        undo.saved = commit();
    return undo;
}

bool OpenMatch::replace(Match edited)
{
    if (store(edited, {}) != WriteResult::saved)
        return false;
    *match_ = std::move(edited);
    Q_EMIT changed();
    return true;
}
