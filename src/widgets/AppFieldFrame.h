#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The look of the application's outlined form fields.
struct FieldDecoration {
    QString label;
    QColor labelColor = QColor(0x78, 0x90, 0x9C);
    QColor floatingLabelColor = QColor(0x26, 0x32, 0x38);
    int labelPixelSize = 13;
    QColor fill = QColor(0xF8, 0xF9, 0xFA);
    QColor outline = QColor(0xCF, 0xD8, 0xDC);
    QColor focusedOutline = QColor(0x26, 0x32, 0x38);
    qreal focusedOutlineWidth = 1.6;
    qreal radius = 12;
    int padding = 14;
};

// The shared field frame: a filled, outlined box with the label floating on its
// top edge once the field holds something or has the focus.
FieldDecoration appFieldDecoration(const QString& label);

// Frames one field widget (a line edit, a combo box ...) with a decoration.
class AppFieldFrame : public QWidget {
    Q_OBJECT
public:
    AppFieldFrame(FieldDecoration decoration, QWidget* field, QWidget* parent = nullptr);

    void setDecoration(FieldDecoration decoration);
    const FieldDecoration& decoration() const { return decoration_; }
    QWidget* field() const { return field_; }
    bool labelFloats() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int labelBand() const;
    QFont labelFont(bool floating) const;

    FieldDecoration decoration_;
    QWidget* field_;
};
