#include "app/ScreenChrome.h"

#include "core/DateTime.h"
#include "widgets/AppColors.h"
#include "widgets/AppIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QWidget* ScreenChrome::topBar(const QString& title, QWidget* parent, QToolButton** back, const QString& backTooltip)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("screen-top-bar"));
    bar->setFixedHeight(kTopBarHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, AppColors::color(AppColors::seed));
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    const int side = 36;
    if (back) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("screen-back"));
        button->setIcon(AppIcon::icon(AppIconKind::arrowBack, Qt::white, 22));
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(side, side);
        button->setAutoRaise(true);
        button->setToolTip(backTooltip);
        button->setAccessibleName(backTooltip);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                             "QToolButton:hover { background: rgba(255,255,255,0.12); border-radius: 6px; }"));
        row->addWidget(button);
        *back = button;
    } else {
        row->addSpacing(side);
    }
    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("screen-title"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    QPalette titlePalette = label->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(titlePalette);
    row->addWidget(label, 1);
    row->addSpacing(side);
    return bar;
}

QToolButton* ScreenChrome::addTrailingButton(QWidget* bar, AppIconKind icon, const QString& tooltip,
                                             const QString& objectName)
{
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    if (!row)
        return nullptr;
    delete row->takeAt(row->count() - 1);
    auto* button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setIcon(AppIcon::icon(icon, Qt::white, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255,255,255,0.12); border-radius: 6px; }"));
    row->addWidget(button);
    return button;
}

QString ScreenChrome::formatDate(const DateTime& date, const QString& pattern)
{
    if (date.isNull())
        return QString();
    const QDateTime value = date.toQDateTime();
    return value.date().toString(pattern) + QStringLiteral(" ") + value.time().toString(QStringLiteral("HH:mm"));
}
