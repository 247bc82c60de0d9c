#pragma once

#include <QString>

// Why the last write of a store failed, so that a screen can say what happened and
// what the user can do about it instead of asking to try again. A store notes the
// cause where it meets it; a caller clears it before the write it reports on.
class WriteFailure {
public:
    enum class Cause {
        unknown,   // nothing noted: a fault the user can do nothing about but retry
        busy,      // another program holds the file
        readOnly,  // the folder or the file cannot be written
        diskFull,  // no space left
    };

    static void note(Cause cause);
    // The same for a file in `folder`, which a screen can then name.
    static void noteIn(Cause cause, const QString& folder);
    static Cause last();
    // The folder of the last failed write, when the store named it; empty otherwise.
    static QString folder();
    static void clear();
    // For a file that could not be written in `folder`: read-only or full when it is.
    static Cause ofFolder(const QString& folder, bool outOfSpace);
};
