#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <QWidgetAction>
#include <optional>

class QAction;
class QLabel;
class QMenu;

// An entry of a popup menu with the application's own look: an icon, the title
// and, when there is one, a subtitle in small grey text on a second line. The icon
// and the title may each carry a colour of their own (a red "Delete"). It is chosen as
// any entry of its menu is, by a click or by the arrow keys and Enter, and answers
// through its action's triggered().
class MenuEntry : public QWidget {
    Q_OBJECT
public:
    struct Look {
        AppIconKind icon = AppIconKind::edit;
        QString title;
        QString subtitle; // empty: a one-line entry
        std::optional<QColor> iconColor; // the usual grey otherwise
        std::optional<QColor> titleColor; // the usual ink otherwise
    };
    static constexpr int kHeight = 40;
    static constexpr int kTwoLineHeight = 48;
    static constexpr int kIconSize = 20;

    // Adds the entry at the end of `menu`; its action belongs to the menu.
    static QWidgetAction* add(QMenu* menu, const Look& look);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QColor titleColor() const { return ink_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuEntry(QMenu* menu, QAction* action, const Look& look);

    QMenu* menu_;
    QAction* action_;
    QColor ink_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};
