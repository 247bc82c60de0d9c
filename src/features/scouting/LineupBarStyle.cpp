#include "features/scouting/LineupBarStyle.h"

#include <QLabel>
#include <QPushButton>

QPushButton* LineupBarStyle::chip(const QString& text, Chip kind, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::StrongFocus);
    chip->setAutoDefault(false);
    const QString base
        = QStringLiteral("QPushButton { border-radius: 16px; padding: 7px 14px; font-size: 13px; font-weight: 600; }"
                         "QPushButton:focus { border: 2px solid #1565C0; }"
                         "QPushButton:disabled { color: #B0BEC5; background: #F5F5F5; border-color: #E0E0E0; }");
    switch (kind) {
    case Chip::choice:
        chip->setCheckable(true);
        chip->setStyleSheet(base
            + QStringLiteral("QPushButton { color: #263238; background: white; border: 1px solid #B0BEC5; }"
                             "QPushButton:hover { background: #ECEFF1; }"
                             "QPushButton:checked { color: white; background: #263238; border-color: #263238; }"));
        break;
    case Chip::libero:
        chip->setStyleSheet(base
            + QStringLiteral("QPushButton { color: #4527A0; background: #EDE7F6; border: 1px solid #7E57C2; }"
                             "QPushButton:hover { background: #D1C4E9; }"));
        break;
    case Chip::filter:
        chip->setCheckable(true);
        chip->setStyleSheet(base
            + QStringLiteral(
                "QPushButton { color: #263238; background: white; border: 1px solid #B0BEC5; }"
                "QPushButton:hover { background: #F3EFFA; }"
                "QPushButton:checked { color: #4527A0; background: #EDE7F6; border: 1px solid #7E57C2; }"));
        break;
    case Chip::danger:
        chip->setStyleSheet(base
            + QStringLiteral("QPushButton { color: #C62828; background: #FFEBEE; border: 1px solid #EF9A9A; }"
                             "QPushButton:hover { background: #FFCDD2; }"));
        break;
    }
    return chip;
}

QPushButton* LineupBarStyle::filledButton(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setMinimumHeight(42);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 21px;"
                       " padding: 0 18px; font-size: 14px; font-weight: 700; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:focus { border: 2px solid #90CAF9; }"
                       "QPushButton:disabled { color: #78909C; background: #E0E0E0; }")
            .arg(color.name(), color.darker(112).name()));
    return button;
}

QPushButton* LineupBarStyle::outlinedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setMinimumHeight(42);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: #263238; background: white; border: 1px solid #90A4AE; border-radius: 21px;"
        " padding: 0 18px; font-size: 14px; font-weight: 700; }"
        "QPushButton:hover { background: #ECEFF1; }"
        "QPushButton:focus { border: 2px solid #1565C0; }"));
    return button;
}

QLabel* LineupBarStyle::sheetTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #263238; font-size: 18px; font-weight: 700;"));
    return label;
}

QLabel* LineupBarStyle::helpText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px;"));
    return label;
}

QLabel* LineupBarStyle::groupTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px; font-weight: 700; letter-spacing: 1px;"));
    return label;
}
