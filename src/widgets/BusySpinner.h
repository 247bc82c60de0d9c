/*
 * A fixed-size widget that animates itself while shown: its timer steps phase_, and paintEvent
 * turns phase_ into an arc.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// An indeterminate circular progress indicator.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int diameter = 36, qreal strokeWidth = 3, QWidget* parent = nullptr);

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_ = QColor(0x45, 0x5A, 0x64);
    qreal stroke_;
    // Frame counter from 0 to 239, kept while the spinner is hidden.
    int phase_ = 0;
    QTimer* timer_;
};
