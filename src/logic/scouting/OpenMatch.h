#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/Match.h"
#include "models/MatchTextWriter.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

// The one owner of the match open on the live-match page. Every part of the page
// (scouting screen, score bar, lineup bar, action list, video page, the set-up when
// it edits this match) changes the match in memory and then asks the owner to
// store it, so that:
// - a save that does not reach the database (failed, or refused for a read-only
//   team) is reported exactly once, by the newest reporter still alive;
// - every change is announced once with `changed` (a touch before its save is made,
//   any other change after its save), so each screen refreshes once per touch;
// - undo always takes the newest event of a set, whoever recorded it.
class OpenMatch : public QObject {
    Q_OBJECT
public:
    // What the warning's undo runs; empty when the change has no way back.
    using WayBack = std::function<void()>;
    using ProblemReporter = std::function<void(WriteResult, WayBack)>;

    struct Undo {
        UndoneEvent event;
        bool saved = false;
        bool any() const { return !std::holds_alternative<std::monostate>(event); }
    };

    explicit OpenMatch(std::shared_ptr<Match> match, QObject* parent = nullptr);
    // Leaving the match waits until its saves are on the disk, not only the system's.
    ~OpenMatch() override;

    Match& match() const { return *match_; }
    const std::shared_ptr<Match>& shared() const { return match_; }

    // Shows save problems while `context` lives; the newest living reporter is the
    // only one asked, so a problem is never shown twice.
    void setProblemReporter(QObject* context, ProblemReporter reporter);

    // The caller changed the match: stores it, reports a save that did not reach
    // the database and announces the change. True when it was stored.
    bool commit(WayBack wayBack = {});
    // The same for a touch, with the match written on the store's writer thread, so
    // that the window goes on answering meanwhile: `done` gets whether it was stored,
    // on this thread, once the write has returned (at once when it was refused before
    // writing; never when this owner is gone by then). The change is
    // announced once: for a match that has its row, before the save is made, so
    // that the page shows the touch without waiting for its text or the disk; for a
    // new match, with the answer. A save that did not reach the database is reported
    // as commit() reports it, when its answer comes; the change stays in the match
    // for the next save.
    void commitInBackground(std::function<void(bool saved)> done);
    // Changes something the match already holds (an action's rating or video
    // second), once the saves in flight have returned: such a save builds the
    // match's text on the store's writer from these same objects. Every change in
    // place goes through here; storing it is the caller's commit.
    void changeInPlace(const std::function<void()>& change);
    // A change that is not stored by itself (a set being chosen, a drawing pending).
    void announce();
    // A new touch joins the match, not yet announced: the commit after its
    // trajectory announces it. False when the match refuses it (no such player).
    bool addAction(const ActionPtr& action);
    // Takes back the newest event of the set, stores and announces the match.
    Undo undoLast(int setNumber);
    // The set-up's edit of this match: stored first, and only once stored does the
    // open match become the edited one (the same object, so holders keep it).
    bool replace(Match edited);

Q_SIGNALS:
    void changed();

private:
    WriteResult store(Match& match, const WayBack& wayBack);
    // Shows a save that did not reach the database through the newest living reporter.
    void report(WriteResult result, const WayBack& wayBack);

    struct Reporter {
        QPointer<QObject> context;
        ProblemReporter report;
    };

    std::shared_ptr<Match> match_;
    std::vector<Reporter> reporters_;
    // Each save of the open match writes all of it; these keep the text of every
    // action so that a touch encodes only itself.
    MatchTextCache texts_;
};
