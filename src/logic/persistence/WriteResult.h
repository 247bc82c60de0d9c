#pragma once

// What a store write did. A refused write (demo mode, a read-only followed team)
// changed nothing and is not a failure of the storage; screens can say which.
// Ignoring one hides a lost write, so the compiler insists that it is looked at.
enum class [[nodiscard]] WriteResult { saved, refused, failed };

inline WriteResult writeResultOf(bool stored)
{
    return stored ? WriteResult::saved : WriteResult::failed;
}
