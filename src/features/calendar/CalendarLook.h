#pragma once

#include <QRgb>
#include <QString>

class QToolButton;
class QWidget;

// The calendar screen's own colours: a dark header panel with amber marks above
// light lists.
namespace CalendarLook {
inline constexpr QRgb kPanel = 0xFF263238;     // the top bar, the tabs, the navigation panel
inline constexpr QRgb kAmber = 0xFFFFC107;     // today, event dots, the chosen tab and view
inline constexpr QRgb kPage = 0xFFF5F6FA;      // behind the lists
inline constexpr QRgb kPillToday = 0xFF263238; // a day group's label, today
inline constexpr QRgb kPillDay = 0xFF455A64;   // a day group's label, other days
inline constexpr int kCellHeight = 42;         // one week row of the month grid
inline constexpr int kDot = 4;
inline constexpr int kListEndRoom = 80;        // the floating button never hides the last card
inline constexpr int kReadingWidth = 760;      // wide windows keep the calendar this wide, centred

// A white chevron on the dark panel that moves to the period before or after.
enum class Arrow { previous, next };
QToolButton* arrowButton(Arrow arrow, const QString& name, QWidget* parent);
} // namespace CalendarLook
