#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <memory>

// A plain-text label of one line that lays its text out once. QLabel lays the text
// out anew for each of its two size hints (three layouts) and again for every paint;
// a list of many small labels pays for that on every start. Sizes and pixels are
// QLabel's own: the same hints, the same frame, style sheet and indent, the text
// drawn where QLabel draws it.
class LineLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out on one line in the label's font, from the last time either was
    // the same; null for an empty text.
    const QTextLayout* laidOut() const;
    // QLabel's room beside the text for a frame without an indent of its own: `full`
    // for the size hints, half of it where the text is drawn.
    int frameIndent(bool full) const;

    mutable std::unique_ptr<QTextLayout> layout_;
    mutable QString text_;
    mutable QFont font_;
    mutable qreal width_ = 0;
    mutable qreal height_ = 0;
};
