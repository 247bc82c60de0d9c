#pragma once

#include <QByteArray>

struct Match;

// Writes a match as the compact UTF-8 text of json::dump(match.toJson()), byte for
// byte, without building the JSON tree. A scouted match is mostly actions, and the
// document holds each of them twice (in its player's list and in `allActions`):
// every action is written once and its bytes copied for the second place.
//
// Throws JsonFormatError with the message toJson would give when something could
// not be read back (a null date, a non-finite trajectory or objective).
class MatchTextWriter {
public:
    static QByteArray write(const Match& match);
};
