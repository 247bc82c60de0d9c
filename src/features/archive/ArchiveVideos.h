#pragma once

#include "models/Match.h"
#include "models/MatchSummary.h"

#include <functional>
#include <memory>

class QWidget;

// Adding a video to an archived match: the sheet that offers a link or a file on this
// computer, the link dialog or the file dialog, and the save. A video is kept only in
// the stored match: a save that did not reach the store is told on the screen, and
// `saved` (which opens the video page) runs only for a kept one.
namespace ArchiveVideos {

void offerToAdd(QWidget* screen, const MatchSummary& match, std::function<void(std::shared_ptr<Match>)> saved);

} // namespace ArchiveVideos
