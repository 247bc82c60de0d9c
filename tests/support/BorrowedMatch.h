#pragma once

#include <memory>

class OpenMatch;
struct Match;

namespace uitest {

// The live page's owner over a match the test keeps and reads directly; the owner
// never frees it, so the test's match must outlive every screen built on it.
std::shared_ptr<OpenMatch> ownerOf(Match& match);

} // namespace uitest
