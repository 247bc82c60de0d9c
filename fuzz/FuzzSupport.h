#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Sets up what every target needs once per process: fixed clock and random source,
// a private data and config folder, an in-memory preference store.
void initOnce();

// The folder set up by initOnce, for targets that write files.
QString workDir();

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Stops the run with a message: an invariant the readers promise does not hold.
[[noreturn]] void broken(const char* what);

} // namespace fuzz
