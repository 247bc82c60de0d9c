/*
 * Holds the conditions of a table request as a tree and writes them out as a query key and value.
 * The factories fill in a kind and the fields that kind uses. queryItem writes the outermost
 * condition and treeItem the nested ones; for conditions on a column both leave the text after the
 * name to operand. Writing does not check the column names, so isValid has to be asked first.
 */
#include "platform/cloud/RestFilter.h"

#include <QRegularExpression>


// The operators share one shape; a small factory keeps the public names short.
#define VK_REST_COMPARE(name)                                                     \
    RestFilter RestFilter::name(const QString& column, const QString& value)     \
    {                                                                             \
        RestFilter f;                                                             \
        f.kind_ = Kind::compare;                                                  \
        f.column_ = column;                                                       \
        f.op_ = QStringLiteral(#name);                                            \
        f.value_ = value;                                                         \
        return f;                                                                 \
    }
// The macro argument is both the method's name and the operator text, so a new line here must use
// the service's own spelling.
VK_REST_COMPARE(eq)
VK_REST_COMPARE(neq)
VK_REST_COMPARE(gt)
VK_REST_COMPARE(gte)
VK_REST_COMPARE(lt)
VK_REST_COMPARE(lte)
VK_REST_COMPARE(like)
VK_REST_COMPARE(ilike)
#undef VK_REST_COMPARE

RestFilter RestFilter::ilikeContains(const QString& column, const QString& text)
{
    // Only the outer stars work as wildcards for any run: "a_b" becomes "*a\_b*".
    return ilike(column, u'*' + likeLiteral(text) + u'*');
}

RestFilter RestFilter::in(const QString& column, const QStringList& values)
{
    RestFilter f;
    f.kind_ = Kind::in;
    f.column_ = column;
    // An empty list is kept and written as "in.()"; isValid looks only at the column.
    f.values_ = values;
    return f;
}

RestFilter RestFilter::isNull(const QString& column)
{
    RestFilter f;
    f.kind_ = Kind::isNull;
    f.column_ = column;
    return f;
}

RestFilter RestFilter::anyOf(const QList<RestFilter>& conditions)
{
    RestFilter f;
    f.kind_ = Kind::any;
    f.children_ = conditions;
    return f;
}

RestFilter RestFilter::allOf(const QList<RestFilter>& conditions)
{
    RestFilter f;
    f.kind_ = Kind::all;
    f.children_ = conditions;
    return f;
}

RestFilter RestFilter::negated() const
{
    // Works on a copy, so the original keeps its meaning, and negating twice gives the first
    // condition back.
    RestFilter f = *this;
    f.negate_ = !f.negate_;
    return f;
}

QString RestFilter::likeLiteral(const QString& text)
{
    QString out;
    // Room for the worst case, in which every character needs a backslash.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        // "50%*" comes out as "50\%_".
        out += c == u'*' ? u'_' : c;
    }
    return out;
}

bool RestFilter::isColumnName(const QString& column)
{
    // One leading character plus up to 62 more allows names of 63 characters. "data->>name"
    // passes, while "a.b" and an empty name do not.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}(->>?[A-Za-z_][A-Za-z0-9_]{0,62})*$"));
    return re.match(column).hasMatch();
}

bool RestFilter::isValid() const
{
    if (kind_ == Kind::any || kind_ == Kind::all) {
        // An empty group would be written as bare brackets with no condition inside.
        if (children_.isEmpty())
            return false;
        // One bad column anywhere in the tree makes the whole filter invalid.
        for (const RestFilter& child : children_) {
            if (!child.isValid())
                return false;
        }
        return true;
    }
    return isColumnName(column_);
}

QString RestFilter::quoted(const QString& value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        // The backslash is escaped as well, or one at the end of a value would swallow the closing
        // quote.
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// The part after the column: "[not.]op.value".
QString RestFilter::operand(bool insideTree) const
{
    const QString prefix = negate_ ? QStringLiteral("not.") : QString();
    switch (kind_) {
    case Kind::compare:
        // At the top level the whole value is taken as it stands (after percent
        // decoding); inside a tree it is quoted so that commas and brackets stay text.
        return prefix + op_ + u'.' + (insideTree ? quoted(value_) : value_);
    case Kind::in: {
        QStringList items;
        for (const QString& v : values_)
            items << quoted(v);
        return prefix + QStringLiteral("in.(") + items.join(u',') + u')';
    }
    case Kind::isNull:
        return prefix + QStringLiteral("is.null");
    case Kind::any:
    case Kind::all:
        // Groups have no column; treeItem and queryItem handle them before they come here.
        break;
    }
    return {};
}

QString RestFilter::treeItem() const
{
    // Either of a = 1 and b not null gives or(a.eq."1",b.not.is.null), with a negation of the
    // group before the "or" and one of a column condition after its name.
    if (kind_ == Kind::any || kind_ == Kind::all) {
        QStringList items;
        for (const RestFilter& child : children_)
            items << child.treeItem();
        return (negate_ ? QStringLiteral("not.") : QString()) + (kind_ == Kind::any ? QStringLiteral("or(") : QStringLiteral("and("))
            + items.join(u',') + u')';
    }
    return column_ + u'.' + operand(true);
}

QPair<QString, QString> RestFilter::queryItem() const
{
    // At the top level the group word is the key: "or" with the value (a.eq."1",b.not.is.null). A
    // single comparison gives "a" and "eq.1", unquoted.
    if (kind_ == Kind::any || kind_ == Kind::all) {
        QStringList items;
        for (const RestFilter& child : children_)
            items << child.treeItem();
        const QString key = (negate_ ? QStringLiteral("not.") : QString()) + (kind_ == Kind::any ? QStringLiteral("or") : QStringLiteral("and"));
        return {key, u'(' + items.join(u',') + u')'};
    }
    return {column_, operand(false)};
}
