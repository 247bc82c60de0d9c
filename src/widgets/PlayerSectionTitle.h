#pragma once

#include "core/AppIcon.h"

#include <QWidget>

class QLabel;

// The title row of every section of a player's pages: an icon and the title in
// spaced capitals, both in the ink colour.
class PlayerSectionTitle : public QWidget {
    Q_OBJECT
public:
    PlayerSectionTitle(const QString& title, AppIconKind icon, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* label_ = nullptr;
};
