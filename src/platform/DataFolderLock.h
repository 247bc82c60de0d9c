#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One application per data folder and per settings folder. Two runs on the same
// data, or on the same preferences beside other data, would each keep them in memory
// and write them back whole, so the later writer silently undoes the other's saves.
//
// Each folder itself is locked, before anything is read: the system holds the lock
// for as long as this run lives and lets it go when the run ends in any way (a
// crash, a kill), so there is no lock file to take over, to delete by hand, or to be
// removed by a run that does not own it. A folder that cannot be written (a
// read-only data folder, whose matches can still be viewed) is locked all the same.
//
// The files this run writes may lie elsewhere than their names say: a preference
// file linked to another settings folder's, a databases folder linked to another
// data folder's. The folder each file really lies in is locked too, so two runs
// that would write one file never both start. A folder that cannot be locked (one
// its owner cannot list) is a refusal: a start without the lock could undo another
// run's saves.
class DataFolderLock {
public:
    enum class Claim {
        held,         // this run owns the data and the preferences
        inUse,        // another running application holds one of the folders
        unavailable,  // a folder cannot be locked (it cannot be made or opened): nothing is held
    };

    // `files`: the files this run writes inside the two folders (the preference
    // file, the database), whose real folders are locked as well.
    DataFolderLock(QString dataFolder, QString configFolder, QStringList files = {});
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Claim claim();
    // The folder found in use or that could not be locked; empty once held.
    QString blockedFolder() const { return blocked_; }
    // When the blocked folder is not there and cannot be made because the nearest
    // folder above it that exists cannot be written (a read-only home folder): that
    // folder. Empty otherwise.
    QString readOnlyParent() const { return readOnlyParent_; }
    void release();

    // The folder `file` is written in once every link on its way is followed: the
    // nearest folder that exists, when the file or its folder are not there yet.
    static QString realFolderOf(const QString& file);

private:
    Claim claimFolder(const QString& folder);
    static QString unwritableAncestor(const QString& missing);

    QString dataFolder_;
    QString configFolder_;
    QStringList files_;
    QString blocked_;
    QString readOnlyParent_;
    std::vector<int> held_;  // open descriptors of the locked folders
};
