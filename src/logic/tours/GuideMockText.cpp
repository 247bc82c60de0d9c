/*
 * Splits a text once at construction and serves its items by position.
 */
#include "logic/tours/GuideMockText.h"

GuideMockText::GuideMockText(const QString& text) : items_(split(text)) {}

QStringList GuideMockText::split(const QString& text)
{
    return text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

QString GuideMockText::operator[](int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : QString();
}

QStringList GuideMockText::range(int from, int to) const
{
    QStringList items;
    // Indexes past the end add empty items, so the result has to - from + 1 entries, or none when
    // from exceeds to.
    for (int i = from; i <= to; ++i)
        items << (*this)[i];
    return items;
}
