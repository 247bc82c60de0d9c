#pragma once

#include "models/Match.h"
#include "models/MatchSummary.h"

#include <functional>
#include <vector>

class QWidget;

// The archive's match files: exporting the active team's matches, a selection or one
// match (as a match file or a workbook), and importing a match file. Each step tells
// its outcome on the archive screen it is given, and does nothing more once that
// screen has gone (a file dialog keeps the event loop running meanwhile).
namespace ArchiveMatchFiles {

// Every match of the active team, into one file; a team without matches is told so.
void exportAll(QWidget* screen);
// The given matches into one file; the count is told once written.
void exportSelected(QWidget* screen, const std::vector<Match>& matches);
// A match file chosen by the user, into the store; `imported` runs (with the screen
// still there) before the count is told, so the list shows the new matches.
void importFile(QWidget* screen, const std::function<void()>& imported);
// The sheet that shares one match as a match file or as a workbook.
void showExportOptions(QWidget* screen, const MatchSummary& match);

} // namespace ArchiveMatchFiles
