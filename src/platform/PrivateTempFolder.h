#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A folder of this process's own for files handed to other programs (a picture to
// share). Only the user can enter it, its name cannot be guessed, and it is removed
// with everything in it when the process ends, so no other local user can plant
// or read a file there.
class PrivateTempFolder {
public:
    // The folder's path; empty when it could not be created.
    static QString path();
    // Writes the bytes to a file of that name in the folder, replacing an earlier
    // one; the file's path, or nothing with `error` set when writing failed. A name
    // that is not a plain file name is refused.
    static std::optional<QString> write(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);
};
