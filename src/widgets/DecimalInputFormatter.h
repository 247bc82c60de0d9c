#pragma once

#include <QValidator>

// Input filter of decimal fields: digits with at most one "," or "." and nothing
// else (no sign, no exponent, no spaces). An empty field is allowed. A refused
// edit leaves the field as it was.
class DecimalInputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit DecimalInputFormatter(QObject* parent = nullptr) : QValidator(parent) {}

    static bool accepts(const QString& text);
    State validate(QString& input, int& pos) const override;
};
