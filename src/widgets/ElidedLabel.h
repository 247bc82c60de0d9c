#pragma once

#include <QLabel>
#include <QString>

// A one-line plain-text label that shows as much of its text as fits and ends it
// with an ellipsis when it is narrower than the text. It asks for the whole text's
// width and accepts far less, so a row gives the room to what cannot shrink.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    bool isElided() const { return QLabel::text() != full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString full_;
};
