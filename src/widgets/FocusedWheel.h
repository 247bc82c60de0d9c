#pragma once

class QWidget;

// A field that changes its value by the mouse wheel (a closed drop-down, a spin or
// date field) takes the wheel only while it has the focus. A page scrolled by the
// wheel moves the pointer across such fields: without this, each one the pointer
// passed would change its value unseen while the page stood still. Unfocused, the
// wheel goes on to what holds the field, so the page scrolls; a click or Tab gives
// the field the focus (the wheel alone no longer does).
namespace FocusedWheel {

void install(QWidget* field);

} // namespace FocusedWheel
