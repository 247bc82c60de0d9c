/*
 * Listens to a field's textChanged signal and redraws the count, leaving the cutting to
 * QLineEdit's own limit in one constructor and doing it by hand in the other.
 */
#include "widgets/TextLengthCounter.h"

#include "widgets/AppColors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

TextLengthCounter::TextLengthCounter(QLineEdit* field, int limit, QWidget* parent) : QLabel(parent), limit_(limit)
{
    setObjectName(QStringLiteral("text-length-counter"));
    setAlignment(Qt::AlignRight);
    setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(QColor::fromRgba(AppColors::muted).name()));
    // Set before the first count, so text already too long is cut before it is measured.
    field->setMaxLength(limit);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { display(int(text.size())); });
    display(int(field->text().size()));
}

TextLengthCounter::TextLengthCounter(QPlainTextEdit* field, int limit, QWidget* parent) : QLabel(parent), limit_(limit)
{
    setObjectName(QStringLiteral("text-length-counter"));
    setAlignment(Qt::AlignRight);
    setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(QColor::fromRgba(AppColors::muted).name()));
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
        const QString text = field->toPlainText();
        if (text.size() > limit_) {
            // Without the block, setPlainText would call this handler again. The local text stays
            // uncut, hence the minimum below: with a limit of 200, pasting 250 characters shows
            // 200/200.
            const QSignalBlocker block(field);
            field->setPlainText(text.left(limit_));
            field->moveCursor(QTextCursor::End);
        }
        display(int(std::min<qsizetype>(text.size(), limit_)));
    });
    display(int(field->toPlainText().size()));
}

void TextLengthCounter::display(int length)
{
    setText(QStringLiteral("%1/%2").arg(length).arg(limit_));
}
