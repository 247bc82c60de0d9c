#include "platform/WriteFailure.h"

#include <QFileInfo>
#include <atomic>

namespace {

std::atomic<WriteFailure::Cause>& lastCause()
{
    static std::atomic<WriteFailure::Cause> cause = WriteFailure::Cause::unknown;
    return cause;
}

} // namespace

void WriteFailure::note(Cause cause) { lastCause() = cause; }

WriteFailure::Cause WriteFailure::last() { return lastCause(); }

void WriteFailure::clear() { lastCause() = Cause::unknown; }

WriteFailure::Cause WriteFailure::ofFolder(const QString& folder, bool outOfSpace)
{
    if (outOfSpace)
        return Cause::diskFull;
    const QFileInfo info(folder);
    return info.isDir() && !info.isWritable() ? Cause::readOnly : Cause::unknown;
}
