#pragma once

#include <QString>

// The running version: the newest entry of the release notes ("1.8.8", no "v").
// The build's project version is kept equal to it (a test compares the two).
class AppVersion {
public:
    static QString current();
};
