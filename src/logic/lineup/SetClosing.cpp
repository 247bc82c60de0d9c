/*
 * Works out what closing a set changes in the match. scoreToStore decides whether the score
 * derived from the rallies differs from the stored one, and writeDerivedScore applies that
 * decision. afterClosing counts set wins from the stored scores, so the derived score has to be
 * written first for the set just closed to count.
 */
#include "logic/lineup/SetClosing.h"

#include "models/Match.h"

MatchSet* SetClosing::storedSet(Match& match, int setNumber)
{
    // Searching from the back makes the last entry win when a set number occurs twice.
    for (auto it = match.sets.rbegin(); it != match.sets.rend(); ++it)
        if (it->setNumber == setNumber)
            return &*it;
    return nullptr;
}

const MatchSet* SetClosing::storedSet(const Match& match, int setNumber)
{
    // The cast only reuses the search above, which modifies nothing, and the result is const again
    // for the caller.
    return storedSet(const_cast<Match&>(match), setNumber);
}

std::optional<std::pair<int, int>> SetClosing::scoreToStore(const Match& match, int setNumber)
{
    if (!match.liveScouting)
        return std::nullopt;
    const MatchSet* set = storedSet(match, setNumber);
    if (!set)
        return std::nullopt;
    const SetScore score = derivedSetScore(match, setNumber);
    if (score.us + score.them <= 0)
        return std::nullopt;
    const auto stored = match.storedScoreFromMySide(score.us, score.them);
    if (stored == std::pair { set->ourScore, set->opponentScore })
        return std::nullopt;
    return stored;
}

bool SetClosing::writeDerivedScore(Match& match, int setNumber)
{
    const auto stored = scoreToStore(match, setNumber);
    if (!stored)
        return false;
    // The set is found here because scoreToStore gives a value only after finding the same entry.
    MatchSet* set = storedSet(match, setNumber);
    set->ourScore = stored->first;
    set->opponentScore = stored->second;
    return true;
}

QString SetClosing::scoreText(const Match& match, int setNumber)
{
    const SetScore score = derivedSetScore(match, setNumber);
    return QString::number(score.us) + QChar(0x2013) + QString::number(score.them);
}

bool SetClosing::setNotes(Match& match, int setNumber, const QString& typed)
{
    MatchSet* set = storedSet(match, setNumber);
    if (!set)
        return false;
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        set->notes.reset();
    else
        set->notes = trimmed;
    return true;
}

SetClosing::After SetClosing::afterClosing(const Match& match, int setNumber)
{
    After after;
    after.wins = SetWins::of(match);
    // A friendly is never treated as decided, so it goes on to another set whatever the wins or
    // the set number.
    if (!match.isFriendly && after.wins.decidesOfficialMatch())
        after.next = Next::matchOver;
    else if (match.isFriendly || setNumber < kDecidingSet)
        after.next = Next::nextSet;
    else
        after.next = Next::stay;
    return after;
}
