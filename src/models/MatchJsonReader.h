#pragma once

#include "core/Json.h"
#include "models/Player.h"

#include <QByteArrayView>
#include <vector>

// Reads stored match text in one pass over its UTF-8 bytes, building players and
// actions straight from the text instead of through a JSON tree (a scouted match is
// thousands of actions; the tree cost most of the time of opening one).
//
// Match::fromJsonText reads with it first: the players come out whole, and every
// other top-level member but `allActions` as a tree for the usual field rules. It
// reads exactly as the general reader does, or not at all: whenever the text
// holds anything outside the plain form our own writer produces (a \u escape, an
// unknown key in an action, a repeated key, a value of an unexpected type, a fault
// of any kind), it gives up and the general reader decides, with its own messages.
// Small parts of the document (sets, lineups, point events, objectives) are read
// by the general readers from their own stretch of text.
class MatchJsonReader {
public:
    // False, with `head` and `players` in no particular state, when the text is left
    // to the general reader.
    static bool tryRead(QByteArrayView utf8, Json& head, std::vector<Player>& players);
};
