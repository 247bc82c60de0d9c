#include "platform/FileDialogs.h"

namespace {

std::unique_ptr<FileDialogs>& current()
{
    static std::unique_ptr<FileDialogs> dialogs;
    return dialogs;
}

} // namespace

FileDialogs* FileDialogs::instance() { return current().get(); }

void FileDialogs::setInstance(std::unique_ptr<FileDialogs> dialogs) { current() = std::move(dialogs); }
