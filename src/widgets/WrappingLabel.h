#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <array>

// A word-wrapping label that remembers the heights it gave. While a screen is built
// and shown its layouts ask a wrapped text's height for the same few widths again
// and again, and QLabel lays the whole text out anew for every answer.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    // What the heights depend on besides the width; QLabel's setters are not virtual,
    // so the label compares them when asked rather than being told of a change.
    struct Shape {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int format = 0;
        bool wrap = false;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;

    struct Height {
        int width = -1;
        int height = 0;
    };
    mutable Shape shape_;
    mutable std::array<Height, 8> heights_;
    mutable size_t next_ = 0;
};
