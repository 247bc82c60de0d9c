#pragma once

#include <QString>

// What the shell's own screens show alike.
class ScreenChrome {
public:
    static QString formatDate(const class DateTime& date, const QString& pattern);
};
