#pragma once

#include <QString>
#include <QStringList>

// The short strings a drawn example shows, kept in one catalog text separated by
// "|" and read by position. Split at every "|" without trimming. An item the text
// does not hold reads as empty, so a translation that lost an item shows a gap in
// its example instead of taking the page down.
class GuideMockText {
public:
    explicit GuideMockText(const QString& text);

    static QStringList split(const QString& text);

    QString operator[](int index) const;
    // Items `from` to `to`, both included.
    QStringList range(int from, int to) const;
    int size() const { return int(items_.size()); }
    const QStringList& items() const { return items_; }

private:
    QStringList items_;
};
