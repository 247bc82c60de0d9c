#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>

class QLabel;
class QToolButton;

// A small tip at the top of a screen until the user closes it. Closed tips are
// remembered by id across starts (the onboarding store): every card with that id,
// on any screen, stays hidden from then on, until the hints are reset in the
// settings. Whether a card shows is decided once, when it is created; a hidden card
// takes no space.
class HintCard : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb kAccent = 0xFF1565C0; // every hint card's accent
    static constexpr int kSpaceBelow = 12;

    HintCard(QString id, const QIcon& icon, QString text, QColor accent = QColor::fromRgba(kAccent),
        QWidget* parent = nullptr);
    HintCard(QString id, AppIconKind icon, QString text, QWidget* parent = nullptr);

    static QIcon icon(AppIconKind kind, const QColor& color = QColor::fromRgba(kAccent));

    const QString& hintId() const { return id_; }
    QString text() const { return text_; }
    QToolButton* closeButton() const { return close_; }
    bool isDismissed() const { return dismissed_; }

    // Hides the card at once and remembers the dismissal.
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    QString text_;
    QColor accent_;
    QLabel* label_ = nullptr;
    QToolButton* close_ = nullptr;
    bool dismissed_ = false;
};
