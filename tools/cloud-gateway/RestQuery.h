#pragma once

#include "Http.h"
#include "Pg.h"

#include <QStringList>
#include <functional>

namespace gateway {

struct Statement {
    QByteArray sql;
    PgParams params;

    // Adds a value as the next parameter and answers its placeholder.
    QByteArray bind(const QByteArray& value);
};

// A foreign key between two tables of the public schema, as the catalog lists it.
struct Relation {
    QString table;          // the table holding the key
    QStringList columns;    // its key columns
    QString foreignTable;   // the referenced table
    QStringList foreignColumns;
};

// Looks up the keys that join two tables (both directions); empty when none.
using RelationLookup = std::function<QList<Relation>(const QString& a, const QString& b)>;
// The columns a write conflicts on when the caller names none (the primary key).
using KeyLookup = std::function<QStringList(const QString& table)>;

// Translates the REST grammar (select with embeddings and JSON paths, filters, logic trees, order,
// limit) into one statement whose values are all parameters. Names are checked to be plain
// identifiers and quoted; anything else is refused with a RestError.
class RestQuery {
public:
    RestQuery(QString table, RelationLookup relations, KeyLookup keys);

    Statement select(const Request& request) const;
    Statement insert(const Request& request) const;
    Statement update(const Request& request) const;
    Statement remove(const Request& request) const;

    static bool isIdentifier(const QString& name);
    static QByteArray quoteIdentifier(const QString& name);
    // Splits at `separator` outside parentheses and double quotes.
    static QStringList splitTopLevel(const QString& text, QChar separator);
    // A value as written in a list or logic tree: double quotes removed, backslash escapes undone.
    static QString unquote(const QString& value);

private:
    QByteArray selectList(const QString& select, const QString& table, int depth, Statement& st) const;
    QByteArray whereClause(const Request& request, Statement& st) const;
    QByteArray condition(const QString& column, const QString& expression, Statement& st, bool quotedValues) const;
    QByteArray logicTree(const QString& op, const QString& body, bool negate, Statement& st) const;
    QByteArray columnRef(const QString& path, const QByteArray& alias, Statement& st) const;
    QByteArray orderClause(const QString& order, Statement& st) const;
    QByteArray wrapRows(const QByteArray& inner, const Request& request) const;
    QByteArray writeColumns(const QByteArray& body, QStringList& columns) const;

    QString table_;
    RelationLookup relations_;
    KeyLookup keys_;
};

bool wantsSingleObject(const Request& request);
bool preferIs(const Request& request, const QByteArray& token);

} // namespace gateway
