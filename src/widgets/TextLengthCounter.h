#pragma once

#include <QLabel>

class QLineEdit;
class QPlainTextEdit;

// The small "n/max" line under a text field, which also keeps the field within its
// limit (a longer paste is cut at the limit).
class TextLengthCounter : public QLabel {
    Q_OBJECT
public:
    TextLengthCounter(QLineEdit* field, int limit, QWidget* parent);
    TextLengthCounter(QPlainTextEdit* field, int limit, QWidget* parent);

    int limit() const { return limit_; }

private:
    void display(int length);

    int limit_;
};
