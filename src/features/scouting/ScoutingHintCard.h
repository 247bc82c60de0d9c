#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;

// A dismissible tip at the top of the scouting screen. Once closed it stays closed,
// here and after restarts (the onboarding store remembers its id); resetting the
// hints in the settings shows it again.
class ScoutingHintCard : public QFrame {
    Q_OBJECT
public:
    ScoutingHintCard(const QString& hintId, QWidget* parent = nullptr);

    void setTexts(const QString& tip, const QString& closeTooltip);
    QToolButton* closeButton() const { return close_; }
    bool dismissed() const { return dismissed_; }

private:
    QString hintId_;
    QLabel* text_;
    QToolButton* close_;
    bool dismissed_ = false;
};
