#pragma once

#include "widgets/AppIcon.h"

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// The dark top bar the shell's own screens share: an optional back arrow and a
// centred white title.
class ScreenChrome {
public:
    static constexpr int kTopBarHeight = 48;

    // `back` receives the back arrow (nullptr: none); the title label is named "screen-title".
    static QWidget* topBar(const QString& title, QWidget* parent, QToolButton** back = nullptr,
                           const QString& backTooltip = QString());
    // Puts a white icon button at the bar's right end, in place of the space that
    // balances the back arrow; it is named `objectName`.
    static QToolButton* addTrailingButton(QWidget* bar, AppIconKind icon, const QString& tooltip,
                                          const QString& objectName);
    static QString formatDate(const class DateTime& date, const QString& pattern);
};
