#pragma once

#include "widgets/FeedbackKind.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;

// The dark card of an `AppFeedback` notice: a tinted circle with the kind's icon,
// an optional title and the message.
class FeedbackCard : public QWidget {
    Q_OBJECT
public:
    FeedbackCard(FeedbackKind kind, const std::optional<QString>& title, const QString& message,
                 QWidget* parent = nullptr);

    static QColor accent(FeedbackKind kind);

    FeedbackKind kind() const { return kind_; }
    QString title() const;  // empty when the card has no title line
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FeedbackKind kind_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
};
