#pragma once

#include "logic/stats/StatsSummaryRenderer.h"

#include <QWidget>
#include <optional>

// The summary header of the statistics table: a thin widget over its renderer.
class StatsSummaryView : public QWidget {
    Q_OBJECT
public:
    explicit StatsSummaryView(QWidget* parent = nullptr);

    void setRenderer(StatsSummaryRenderer renderer);
    const std::optional<StatsSummaryRenderer>& renderer() const { return renderer_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<StatsSummaryRenderer> renderer_;
};
