#pragma once

#include <QIcon>

// The small pictures of the statistics export entries.
namespace StatsExportIcons {
QIcon grid();
QIcon pdf();
QIcon image();
QIcon table();
QIcon insights();
} // namespace StatsExportIcons
