#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A folder that only this user can enter, inside the application's own data
// folder, for copies of private documents handed to another application (a
// certificate opened in the PDF viewer). One folder per run: it is made on first
// use and removed with everything in it when the application ends; folders left
// by runs that ended without removing theirs are removed on first use.
class PrivateTempFolder {
public:
    static constexpr const char* kRootName = "private-tmp";

    // Writes the bytes as `fileName` (a plain name, no folder), replacing an
    // earlier file of that name; the file is created anew, readable only by its
    // owner. The file's path, or nothing with `error` set.
    static std::optional<QString> write(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

    // This run's folder; empty before the first write.
    static QString path();
    // Removes this run's folder (at the end of the application, and in tests).
    static void removeAll();
};
