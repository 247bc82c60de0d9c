#pragma once

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Match;
struct VolleyballAction;
class MatchTextCache;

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
    // The same bytes, reusing from `cache` the text of every action that has not
    // changed since the cache last saw it, and leaving in it the texts of this write.
    static QByteArray write(const Match& match, MatchTextCache& cache);
    // One action as action.toJson().dump() gives it, byte for byte (and refused the same way).
    static std::string actionText(const VolleyballAction& action);
};

// The text of each action of one match as it was last written, so that a write of the
// same match after one touch encodes that touch and copies the thousands of others.
// Nothing is taken on trust: an action's text is reused only while the action still
// holds, field for field and bit for bit, the values its text was written from; an
// action changed in place, or a new one at the address of a removed one, is encoded
// again. Texts of actions the match no longer holds are dropped at each write. One
// thread at a time.
class MatchTextCache {
public:
    MatchTextCache();
    ~MatchTextCache();
    MatchTextCache(const MatchTextCache&) = delete;
    MatchTextCache& operator=(const MatchTextCache&) = delete;

    // Actions whose text is kept; reused: texts copied by the last write.
    size_t size() const;
    size_t reusedByLastWrite() const;
    void clear();

    // The text the last write gave `action`, as long as the action still holds the
    // values it was written from; nothing when that write did not keep a text for it
    // or the action has changed since. A view into that write's document, valid until
    // the next write or clear. Asked in the order of the players' lists, each answer is
    // found where the one before it was.
    std::optional<std::string_view> textOf(const VolleyballAction& action) const;

    struct Texts;
    Texts& texts() { return *texts_; }

private:
    std::unique_ptr<Texts> texts_;
};
