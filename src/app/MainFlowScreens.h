#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class OpenMatch;
class QWidget;
struct Match;

// What the archive gets from the main flow.
struct ArchiveRoutines {
    std::function<void(std::shared_ptr<Match>)> open;  // show the match live
    std::function<void(std::shared_ptr<Match>)> edit;  // edit it in the set-up (planned matches too)
    std::function<void()> newMatch;
    // Opens one of the areas of the archive's drawer (see MainFlowScreens::areas) over
    // the archive; `closed` runs once its page has been left. False when the area has
    // no page yet (the drawer then shows it as not yet available).
    std::function<bool(const QString& area, std::function<void()> closed)> openArea;
    std::function<bool(const QString& area)> hasArea;
    int archiveKey = 0;  // a new key means: build the archive afresh, reloading its data
};

// What the set-up screen gets: the match to edit (none for a new one), and the
// owner of the open match when the set-up edits the live match.
struct SetupRoutines {
    std::shared_ptr<Match> match;
    std::shared_ptr<OpenMatch> owner;
    std::function<void(std::shared_ptr<Match> saved)> onSaved;
    std::function<void()> onBack;
};

// What the live-match page gets: the match, shared with the main flow, and its
// owner (the page makes one for the match when none is given).
struct LiveRoutines {
    std::shared_ptr<Match> match;
    std::shared_ptr<OpenMatch> owner;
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

    // The areas the archive's drawer leads to, by key: "data", "roster", "calendar",
    // "training", "contacts", "help", "settings" and "account", and "trash", which the
    // settings open. Each builds its page, which is pushed over the archive and deleted
    // when left. The archive's how-to tour points at the settings page's child named
    // "settings-tutorial".
    QHash<QString, std::function<QWidget*(QWidget* parent)>> areas;

    // The guided tours: the screens they open over the archive, by screen key
    // ("scouting", "team" ...; a key without a screen runs its tour in place), the
    // tutorial's practice page after a completed chapter, and whether the first
    // start offers the welcome sheet.
    QHash<QString, std::function<QWidget*(QWidget* parent)>> tourScreens;
    std::function<QWidget*(const QString& chapter, QWidget* parent)> practicePage;
    bool offerWelcome = false;

    // The button that floats over every state (the team chat's), made once with the flow.
    std::function<QWidget*(QWidget* parent)> floatingButton;

    static MainFlowScreens standard();
};
