#pragma once

#include <stdexcept>

// An import that could not go ahead. Raised while the document is checked, before
// anything is written, unless the message says a store refused a write.
class BackupImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
