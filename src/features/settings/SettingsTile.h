#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QPushButton>

class QLabel;

// One entry of the settings hub: a white card with a tinted icon badge, a bold title
// over a small grey subtitle and a chevron; the whole card is one button.
class SettingsTile : public QPushButton {
    Q_OBJECT
public:
    SettingsTile(const QColor& accent, AppIconKind icon, const QString& subtitle, const QString& title,
                 QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QLabel* title_;
    QLabel* subtitle_;
};
