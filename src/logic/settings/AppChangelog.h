#pragma once

#include "logic/settings/VersionLog.h"

#include <vector>

// The release notes built into the application, newest first. The first entry's
// version is the application's version wherever it is shown or sent (AppVersion).
class AppChangelog {
public:
    static const std::vector<VersionLog>& entries();
    static const VersionLog& current();
};
