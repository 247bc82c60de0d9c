#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One application per data folder. Two runs on the same data would each keep the
// data in memory and write them back whole, so the later writer silently undoes the
// other's saves. The lock file is taken before anything is read; a lock left by a run
// that ended without releasing it (a crash, a kill) is taken over.
class DataFolderLock {
public:
    static constexpr const char* kFileName = "volley-kelm.lock";

    enum class Claim {
        held,         // this run owns the data
        inUse,        // another running application holds them
        unavailable,  // no folder can hold a lock (both read-only): nothing can be written anyway
    };

    // The lock lives in `dataFolder`; when that folder cannot be written (a read-only
    // data folder, whose matches can still be viewed), in `fallbackFolder`.
    DataFolderLock(QString dataFolder, QString fallbackFolder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Claim claim();
    // The lock file tried last.
    QString path() const { return path_; }

private:
    Claim claimIn(const QString& folder);

    QString dataFolder_;
    QString fallbackFolder_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
