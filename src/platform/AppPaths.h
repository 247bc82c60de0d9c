#pragma once

#include <QString>
#include <QStringList>

// Where the application keeps its files: $XDG_DATA_HOME/volley-kelm for data (the
// match database lives in its databases/ folder) and $XDG_CONFIG_HOME/volley-kelm
// for preferences. Tests point both at temporary folders.
class AppPaths {
public:
    static constexpr const char* kAppFolder = "volley-kelm";

    static QString dataDir();
    static QString configDir();
    static QString databasesDir();

    // Makes `folder` and every missing folder above it, each the owner's alone (the
    // matches and preferences hold player names and every match), and takes the
    // group's and others' rights from an existing `folder` (the owner's stay as they
    // are). False when it is not there afterwards.
    // `made`, when given, receives the folders made, outermost first.
    static bool makePrivateFolder(const QString& folder, QStringList* made = nullptr);
    // Makes the missing folders of `folder` only, each the owner's alone.
    static bool makeFolder(const QString& folder, QStringList* made = nullptr);
    // The same for an existing file; nothing when it is not there.
    static void makePrivateFile(const QString& file);

    static void setDataDirOverride(const QString& dir);    // empty restores the default
    static void setConfigDirOverride(const QString& dir);  // empty restores the default
};
