#pragma once

#include "core/AppIcon.h"

#include <QFrame>

class QLabel;
class SetupToggle;

// One of the set-up's recording switches: a bordered tile with an icon (accent
// orange while on), a title, a description and the switch. A click anywhere on
// the tile flips it.
class SetupSwitchTile : public QFrame {
    Q_OBJECT
public:
    SetupSwitchTile(AppIconKind icon, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& description);
    void setChecked(bool on);
    bool isChecked() const;
    SetupToggle* toggle() const { return toggle_; }
    QString title() const;

Q_SIGNALS:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintIcon();

    AppIconKind iconKind_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* description_;
    SetupToggle* toggle_;
};
