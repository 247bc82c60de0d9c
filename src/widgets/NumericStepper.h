#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

// A bounded decimal number typed or stepped with minus / plus buttons. The value
// lives as text in the field, so the form reads it with `parseDecimal` like any
// other typed decimal; typing is filtered but not clamped, pressing a button
// clamps and rounds.
class NumericStepper : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString label;
        double step = 1;
        double minimum = 0;
        double maximum = 100;
        int decimals = 0;
        double fallback = 0;  // the value assumed while the field holds no number
    };

    explicit NumericStepper(Config config, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);  // without running the change signal
    QLineEdit* field() const { return field_; }
    const Config& config() const { return config_; }
    void setLabel(const QString& label);

    // The effect of pressing plus (+1) or minus (-1).
    void adjust(int direction);
    // The value written after a press: no decimal point with 0 decimals, otherwise
    // exactly `decimals` places with a point.
    static QString format(double value, int decimals);
    // Pure form of a press: the text the field shows afterwards.
    static QString adjustedText(const QString& current, const Config& config, int direction);

Q_SIGNALS:
    // After every accepted edit and every press.
    void changed();

private:
    Config config_;
    QLabel* label_;
    QLineEdit* field_;
};
