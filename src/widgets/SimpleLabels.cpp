/*
 * Makes small labels, either styled by a style sheet or coloured through the palette, and writes
 * colours in style sheet form. The caller's parent owns each label.
 */
#include "widgets/SimpleLabels.h"

#include <QLabel>

QLabel* iconLabel(AppIconKind kind, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcon::pixmap(kind, color, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel's default format would guess, and render a text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    // A style sheet on an ancestor that sets a text colour can override this palette entry.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* wrappedPlainLabel(const QString& text, const QString& style, QWidget* parent)
{
    QLabel* label = plainLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

QString styleColor(const QColor& color)
{
    // Three significant digits for the opacity: alpha 128 of 255 is written as 0.502.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'g', 3);
}
