#pragma once

#include "logic/persistence/MatchFigures.h"
#include "models/MatchSummary.h"

#include <optional>
#include <string_view>

// A row's kept card and figures read as our own writer lays them out (compact JSON
// arrays of whole numbers, plain strings, booleans and nulls) in one pass over the
// bytes, without a JSON tree: a season of thousands of rows spent most of its read
// building and walking those trees.
//
// Whatever is not in that plain form (a space, an escape, a fraction, an object, a
// date out of range, bytes that are not UTF-8, a text cut short) gets no answer
// here; the full decoders (MatchCards::decode, MatchFigures::decode) then decide.
// So an answer, when there is one, is exactly what they give.
namespace KeptTextScanner {

std::optional<MatchSummary> card(std::string_view text);
std::optional<MatchFigures> figures(std::string_view text);

} // namespace KeptTextScanner
