#pragma once

#include <QString>

// Where the application keeps its files: $XDG_DATA_HOME/volley-kelm for data (the
// match database lives in its databases/ folder) and $XDG_CONFIG_HOME/volley-kelm
// for preferences. Tests point both at temporary folders.
class AppPaths {
public:
    static constexpr const char* kAppFolder = "volley-kelm";

    static QString dataDir();
    static QString configDir();
    static QString databasesDir();

    static void setDataDirOverride(const QString& dir);    // empty restores the default
    static void setConfigDirOverride(const QString& dir);  // empty restores the default
};
