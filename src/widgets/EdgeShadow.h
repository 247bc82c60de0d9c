#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A soft shadow cast by a bar onto the content above it. A blur effect on the bar
// would re-render the whole bar every time anything painted under its shadow (on
// the live page that is every touch); this strip is a gradient over the content,
// follows the bar's geometry and lets clicks through.
class EdgeShadow : public QWidget {
    Q_OBJECT

public:
    // Casts a shadow `depth` pixels high above `bar`, darkest (`color`) at its edge.
    static EdgeShadow* above(QWidget* bar, int depth, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EdgeShadow(QWidget* bar, int depth, const QColor& color);
    void follow();

    QPointer<QWidget> bar_;
    int depth_;
    QColor color_;
};
