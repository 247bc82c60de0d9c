#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;
struct Match;

// What the archive gets from the main flow.
struct ArchiveRoutines {
    std::function<void(std::shared_ptr<Match>)> open;  // show the match live
    std::function<void(std::shared_ptr<Match>)> edit;  // edit it in the set-up (planned matches too)
    std::function<void()> newMatch;
    int archiveKey = 0;  // a new key means: build the archive afresh, reloading its data
};

// What the set-up screen gets: the match to edit (none for a new one).
struct SetupRoutines {
    std::shared_ptr<Match> match;
    std::function<void(std::shared_ptr<Match> saved)> onSaved;
    std::function<void()> onBack;
};

// What the live-match page gets: the match, shared with the main flow.
struct LiveRoutines {
    std::shared_ptr<Match> match;
    std::function<void()> onEdit;  // asks first, then goes to the set-up
    std::function<void()> onExit;  // back to the archive
};

// Builds the screen of each state of the main flow, as a child of `parent` (so
// the screen finds the window's language, notices and navigator from its
// constructor on). The screens of other areas register themselves here;
// `standard()` holds what the application has.
struct MainFlowScreens {
    std::function<QWidget*(const ArchiveRoutines&, QWidget* parent)> archive;
    std::function<QWidget*(const SetupRoutines&, QWidget* parent)> setup;
    std::function<QWidget*(const LiveRoutines&, QWidget* parent)> live;

    static MainFlowScreens standard();
};
