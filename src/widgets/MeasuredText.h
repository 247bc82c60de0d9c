#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

// The one-line advance of a widget's text in its font, measured again only when
// either changes: layouts ask a widget's size over and over while a screen is built,
// and every measurement shapes the text anew.
class MeasuredText {
public:
    int advance(const QString& text, const QFont& font)
    {
        if (!measured_ || text != text_ || font != font_) {
            text_ = text;
            font_ = font;
            advance_ = QFontMetrics(font).horizontalAdvance(text);
            measured_ = true;
        }
        return advance_;
    }

private:
    QString text_;
    QFont font_;
    int advance_ = 0;
    bool measured_ = false;
};
