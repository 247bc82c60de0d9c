#pragma once

#include "logic/stats/TeamStats.h"

#include <QRgb>
#include <QSizeF>
#include <QString>
#include <vector>

class AppLocalizations;
class QPainter;

// The summary header above the statistics table: three figures of the whole match
// (points, attack efficiency, errors) spread evenly on a dark band with rounded
// bottom corners; smaller in the compact form used in landscape windows.
class StatsSummaryRenderer {
public:
    struct Item {
        QString label;
        QString value;
        QRgb valueColor = 0;
    };

    StatsSummaryRenderer(const TeamStats& match, const AppLocalizations& texts, bool compact = false,
        QString fontFamily = QStringLiteral("Roboto"));

    // The three items in display order.
    const std::vector<Item>& items() const { return items_; }

    QSizeF layout(qreal width);
    QSizeF size() const { return size_; }
    void paint(QPainter& painter) const;

private:
    std::vector<Item> items_;
    bool compact_;
    QString fontFamily_;
    QSizeF size_;
};
