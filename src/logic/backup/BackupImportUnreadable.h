#pragma once

#include "logic/backup/BackupImportError.h"

// An import refused because the file's own text is not a readable backup, found while
// its matches are read (a match entry that is no JSON or crosses the caps, a file cut
// or changed since its preview): nothing was stored. The message names the fault for
// the log; the user is told that the file cannot be read.
class BackupImportUnreadable : public BackupImportError {
public:
    using BackupImportError::BackupImportError;
};
