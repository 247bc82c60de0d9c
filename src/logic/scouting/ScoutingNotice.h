#pragma once

#include "core/MatchEnums.h"

#include <QColor>
#include <QString>
#include <chrono>

class AppLocalizations;

// A floating notice of the scouting screen, as a value: what it says, in which
// colours, for how long and whether it offers undo. The screen hands these to the
// window's notice host; tests compare them directly.
struct ScoutingNotice {
    enum class Kind { confirmation, pointAdded, undone, saveFailed, info };

    Kind kind = Kind::confirmation;
    QString text;
    QColor background;
    QColor textColor;
    bool bold = true;
    std::chrono::milliseconds duration{0};
    bool offersUndo = false;

    static constexpr std::chrono::milliseconds kConfirmationDuration{10000};
    static constexpr std::chrono::milliseconds kUndoneDuration{6000};
    static constexpr std::chrono::milliseconds kSaveFailedDuration{10000};

    static QColor blueGrey() { return QColor(0x37, 0x47, 0x4F); }
    static QColor warningRed() { return QColor(0xB7, 0x1C, 0x1C); }
    static QColor undoneOrange() { return QColor(0xFF, 0xA7, 0x26); }

    // "7 - ATTACK #" on the rating's colour, with undo, for ten seconds.
    static ScoutingNotice confirmation(const AppLocalizations& texts, int shirtNumber, Skill skill,
                                       Evaluation evaluation);
    // A point recorded without an action, on blue-grey, with undo, for ten seconds.
    static ScoutingNotice pointAdded(const QString& text);
    // What an undo removed, in orange on blue-grey, for six seconds.
    static ScoutingNotice undone(const QString& text);
    // The save did not reach the database: dark red, ten seconds, no action.
    static ScoutingNotice saveFailed(const AppLocalizations& texts);
};
