#include "support/BorrowedMatch.h"

#include "logic/scouting/OpenMatch.h"

namespace uitest {

std::shared_ptr<OpenMatch> ownerOf(Match& match)
{
    // Aliasing an empty owner: the pointer shares no ownership and frees nothing.
    return std::make_shared<OpenMatch>(std::shared_ptr<Match>(std::shared_ptr<Match>(), &match));
}

} // namespace uitest
