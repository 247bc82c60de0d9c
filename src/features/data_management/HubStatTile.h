#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QPointer>

class QLabel;

// One figure of the data hub's summary: an icon, the value in large digits of the
// tile's colour (shrunk to fit, never wrapped) and a grey label. A double click
// shows the same enlarged in a dialog that closes with a click outside it.
class HubStatTile : public QFrame {
    Q_OBJECT
public:
    HubStatTile(AppIconKind icon, const QString& value, const QString& label, const QColor& color, QWidget* parent);

    QString value() const { return value_; }
    QString label() const { return label_; }
    QLabel* valueLabel() const { return valueLabel_; }
    // The enlarged view; null until the first double click.
    QDialog* enlarged() const { return enlarged_; }
    QDialog* showEnlarged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitValue();

    AppIconKind icon_;
    QString value_;
    QString label_;
    QColor color_;
    QLabel* valueLabel_ = nullptr;
    QPointer<QDialog> enlarged_;
};
