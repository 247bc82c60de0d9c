#pragma once

#include <QRgb>

// The colours and sizes of the match set-up screen.
struct SetupLook {
    static constexpr QRgb kInk = 0xFF263238; // titles, the dark notices
    static constexpr QRgb kAccentOrange = 0xFFE8862B; // the start button, switches that are on
    static constexpr QRgb kMuted = 0xFF90A4AE; // icons at rest, hints
    static constexpr QRgb kLabel = 0xFF607D8B; // field labels, headings' icons
    static constexpr QRgb kOutline = 0xFFE0E0E0;
    static constexpr QRgb kFieldFill = 0xFFF8F9FA;
    static constexpr QRgb kFieldOutline = 0xFFCFD8DC;
    static constexpr QRgb kPage = 0xFFF4F6F8;
    static constexpr QRgb kCard = 0xFFFFFFFF;
    static constexpr QRgb kErrorRed = 0xFFC62828; // the refusal notices, the remove button
    static constexpr QRgb kDarkOrange = 0xFFE65100; // the lost-actions warning
    static constexpr QRgb kSummaryHeader = 0xFFFFF8E1;
    static constexpr QRgb kHomeRow = 0xFFE8F5E9;
    static constexpr QRgb kHomeText = 0xFF1B5E20;
    static constexpr QRgb kAwayRow = 0xFFFFEBEE;
    static constexpr QRgb kAwayText = 0xFFB71C1C;

    static constexpr int kWideBodyWidth = 900; // wider bodies put names and set sections side by side
    static constexpr int kIconButtonsWidth = 400; // narrower windows show the roster buttons as icons
    static constexpr int kRosterBoxHeight = 200;
    static constexpr int kRosterLineHeight = 48; // plus a 1 px divider
    static constexpr int kStartButtonHeight = 60;
};
