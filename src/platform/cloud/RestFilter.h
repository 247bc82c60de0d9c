#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One condition of a table request, in the REST service's filter grammar. Values
// are data, never grammar: a value goes into the query string percent-encoded, and
// inside an "in" list or an "or"/"and" tree it is also double-quoted with its quotes
// and backslashes escaped, so no value can close a list, add a condition or change
// the operator. Column names must be plain names (with optional JSON arrows); a
// filter naming anything else is not valid and its request is refused unsent.
class RestFilter {
public:
    static RestFilter eq(const QString& column, const QString& value);
    static RestFilter neq(const QString& column, const QString& value);
    static RestFilter gt(const QString& column, const QString& value);
    static RestFilter gte(const QString& column, const QString& value);
    static RestFilter lt(const QString& column, const QString& value);
    static RestFilter lte(const QString& column, const QString& value);
    // `pattern` in the service's pattern syntax: "*" matches any run of characters.
    // Text from users goes through likeLiteral first.
    static RestFilter like(const QString& column, const QString& pattern);
    static RestFilter ilike(const QString& column, const QString& pattern);
    // Rows whose column holds `text` anywhere, case-insensitively, as plain text.
    static RestFilter ilikeContains(const QString& column, const QString& text);
    static RestFilter in(const QString& column, const QStringList& values);
    static RestFilter isNull(const QString& column);
    static RestFilter anyOf(const QList<RestFilter>& conditions);
    static RestFilter allOf(const QList<RestFilter>& conditions);

    RestFilter negated() const;

    // `text` as a pattern that matches only itself: the pattern characters "%", "_"
    // and "\" are escaped, and "*" (the service's wildcard, which no escape protects)
    // becomes the one-character wildcard, which still matches the star itself.
    static QString likeLiteral(const QString& text);
    static bool isColumnName(const QString& column);

    bool isValid() const;
    // The decoded query key and value at the top level of a request.
    QPair<QString, QString> queryItem() const;

private:
    enum class Kind { compare, in, isNull, any, all };

    QString operand(bool insideTree) const;
    QString treeItem() const;
    static QString quoted(const QString& value);

    Kind kind_ = Kind::compare;
    QString column_;
    QString op_;
    QString value_;
    QStringList values_;
    QList<RestFilter> children_;
    bool negate_ = false;
};
