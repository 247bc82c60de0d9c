#pragma once

#include <stdexcept>
#include <string>

// An import that could not go ahead. Raised while the document is checked, before
// anything is written, unless its kind says a store refused or failed a write; in
// every case nothing of the import was kept. The message names the fault for the log.
class BackupImportError : public std::runtime_error {
public:
    enum class Kind {
        content,          // the document's own text or shape cannot be imported
        fileUnavailable,  // the file cannot be opened or read (gone, no permission)
        refused,          // the stores refuse team data right now (read-only or demo data)
        notStored,        // a store failed to write
        diskFull,         // a store failed to write for want of space
        tooLarge,         // the teams, calendar and settings would not fit the preference file
    };

    explicit BackupImportError(const std::string& what, Kind kind = Kind::content)
        : std::runtime_error(what), kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};
