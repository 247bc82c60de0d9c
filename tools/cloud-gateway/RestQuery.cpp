/*
 * Turns REST requests in the style of PostgREST into SQL with bound values. select(), insert(),
 * update() and remove() each fill a Statement: helpers for the select list, filters, order and
 * limit write the text and store the values through bind(). Names cannot be bound, so they pass
 * through quoteIdentifier(), and operators come from fixed sets; input that does not fit is thrown
 * as a RestError. The requested table's rows go by the alias _t0 in every statement, and
 * wrapRows() makes the result one row of JSON text and a count.
 */
#include "RestQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace gateway {

// The first value stored gives $1, the second $2. A placeholder is valid only in the SQL of the
// same Statement, and it carries its own number, so clauses may be bound in another order than
// they appear in the text.
QByteArray Statement::bind(const QByteArray& value)
{
    params.push_back(value);
    return '$' + QByteArray::number(qsizetype(params.size()));
}

static RestError badRequest(const QString& message, QByteArray code = "PGRST100")
{
    return RestError{400, std::move(code), message, {}, {}};
}

// Names the rows at one depth of embedding: _t0 for the requested table, _t1 for a table embedded
// in it, and so on.
static QByteArray alias(int depth)
{
    return "_t" + QByteArray::number(depth);
}

// Both lookups are only kept here. relations_ is called for an embedding and keys_ for a merge
// without on_conflict, so other requests cost no lookup.
RestQuery::RestQuery(QString table, RelationLookup relations, KeyLookup keys)
    : table_(std::move(table)), relations_(std::move(relations)), keys_(std::move(keys))
{
}

bool RestQuery::isIdentifier(const QString& name)
{
    // One leading character and up to 62 more make 63, the length to which PostgreSQL cuts names
    // by default. No double quote can pass, so quoteIdentifier() has nothing to escape.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

// Refuses a bad name with a 400 instead of escaping it. Some callers drop the result and want only
// this check.
QByteArray RestQuery::quoteIdentifier(const QString& name)
{
    if (!isIdentifier(name))
        throw badRequest(QStringLiteral("\"%1\" is not a valid name").arg(name));
    return '"' + name.toUtf8() + '"';
}

// Divides at separators outside quotes and parentheses and leaves both in the parts:
// a,b(c,d),"e,f" gives a, b(c,d) and "e,f". Empty text gives one empty part and not an empty list,
// so callers have to look for that themselves.
QStringList RestQuery::splitTopLevel(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            // A backslash takes the next character along, so that \" does not end the quoted
            // stretch.
            if (c == u'\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == separator && depth == 0) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (quoted || depth != 0)
        throw badRequest(QStringLiteral("unbalanced quotes or parentheses in \"%1\"").arg(text));
    parts.append(current);
    return parts;
}

// Text that is not enclosed in quotes comes back unchanged. Inside them a backslash is dropped and
// the character after it kept: "a\"b" becomes a"b.
QString RestQuery::unquote(const QString& value)
{
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return value;
    QString out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == u'\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// `col`, `col->key`, `col->>key` (keys chained): the column of the row at `alias`, keys bound.
QByteArray RestQuery::columnRef(const QString& path, const QByteArray& tableAlias, Statement& st) const
{
    static const QRegularExpression arrows(QStringLiteral("(->>?)"));
    QByteArray out;
    qsizetype pos = 0;
    auto it = arrows.globalMatch(path);
    QString op;
    bool first = true;
    // `op` holds the arrow in front of the part being pushed, and each key wraps what was built so
    // far. data->a->>b at _t0 becomes ((_t0."data"->($1::text))->>($2::text)). The cast makes the
    // key a text, so digits name an object's key and not a place in an array.
    auto push = [&](const QString& part) {
        if (first) {
            out = tableAlias + '.' + quoteIdentifier(part);
            first = false;
        } else {
            if (part.isEmpty())
                throw badRequest(QStringLiteral("empty key in \"%1\"").arg(path));
            out = '(' + out + op.toLatin1() + '(' + st.bind(part.toUtf8()) + "::text))";
        }
    };
    while (it.hasNext()) {
        const auto m = it.next();
        push(path.mid(pos, m.capturedStart() - pos));
        op = m.captured(1);
        pos = m.capturedEnd();
    }
    push(path.mid(pos));
    return out;
}

// Gives the output name of a selected path: city for data->>city, and the column itself when there
// are no arrows.
static QString lastKey(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(u'>');
    return cut < 0 ? path : path.mid(cut + 1);
}

// Writes the output columns for the rows at alias(depth) and calls itself one level deeper for
// each embedding, with all levels binding into the same Statement. An empty select means all
// columns.
QByteArray RestQuery::selectList(const QString& select, const QString& table, int depth, Statement& st) const
{
    const QByteArray self = alias(depth);
    QList<QByteArray> items;
    const QString text = select.isEmpty() ? QStringLiteral("*") : select;
    for (QString item : splitTopLevel(text, u',')) {
        item = item.trimmed();
        if (item.isEmpty())
            throw badRequest(QStringLiteral("empty select item"));
        QString name;
        const qsizetype paren = item.indexOf(u'(');
        const qsizetype colon = item.indexOf(u':');
        // A colon renames only when it stands before any parenthesis: total:amount is named total,
        // while the colon in orders(n:id) belongs to the inner list. A double colon is a cast and
        // no rename.
        if (colon > 0 && (paren < 0 || colon < paren) && item.mid(colon, 2) != QStringLiteral("::")) {
            name = item.left(colon);
            item = item.mid(colon + 1);
        }
        if (item == QStringLiteral("*")) {
            items.append(self + ".*");
            continue;
        }
        if (paren > 0 || item.contains(u'(')) {
            // An embedding: rel(...) or rel!hint(...)
            const qsizetype open = item.indexOf(u'(');
            if (!item.endsWith(u')'))
                throw badRequest(QStringLiteral("malformed embedding \"%1\"").arg(item));
            QString target = item.left(open);
            const qsizetype bang = target.indexOf(u'!');
            if (bang >= 0)
                target = target.left(bang);
            const QString inner = item.mid(open + 1, item.size() - open - 2);
            // Called for its check alone, so that a malformed name is refused before the relation
            // lookup.
            quoteIdentifier(target);
            // Depths 0 to 3 may embed, which allows four levels below the requested table, _t1 to
            // _t4.
            if (depth >= 4)
                throw badRequest(QStringLiteral("embeddings nest too deep"));
            const QList<Relation> found = relations_(table, target);
            // The join must be beyond doubt, so several relations are refused just as none is.
            // What followed the ! has been cut off and does not help to choose.
            if (found.size() != 1) {
                throw RestError{400, "PGRST200",
                                QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache").arg(table, target),
                                {}, {}};
            }
            const Relation& rel = found.first();
            const QByteArray child = alias(depth + 1);
            const QByteArray cols = selectList(inner, target, depth + 1, st);
            QList<QByteArray> joins;
            const bool toOne = rel.table == table; // this table holds the key: one row on the other side
            // Columns pair by index, so a key of two columns gives two equalities. If
            // orders.customer_id points to customers.id, embedding customers in orders gives
            // _t1."id" = _t0."customer_id", and orders in customers gives _t1."customer_id" =
            // _t0."id".
            for (qsizetype i = 0; i < rel.columns.size(); ++i) {
                if (toOne)
                    joins.append(child + '.' + quoteIdentifier(rel.foreignColumns[i]) + " = " + self + '.' + quoteIdentifier(rel.columns[i]));
                else
                    joins.append(child + '.' + quoteIdentifier(rel.columns[i]) + " = " + self + '.' + quoteIdentifier(rel.foreignColumns[i]));
            }
            const QByteArray from = "select " + cols + " from public." + quoteIdentifier(target) + ' ' + child + " where " + joins.join(" and ");
            // A row on the "one" side becomes an object, or null when there is none. The other
            // side becomes an array; json_agg() over no rows is null, so coalesce() turns that
            // into [].
            const QByteArray value = toOne ? "(select row_to_json(_e) from (" + from + " limit 1) _e)"
                                           : "(select coalesce(json_agg(_e), '[]'::json) from (" + from + ") _e)";
            items.append(value + " as " + quoteIdentifier(name.isEmpty() ? target : name));
            continue;
        }
        if (item.contains(QStringLiteral("::")))
            throw badRequest(QStringLiteral("casts are not supported: \"%1\"").arg(item));
        const QByteArray ref = columnRef(item, self, st);
        items.append(ref + " as " + quoteIdentifier(name.isEmpty() ? lastKey(item) : name));
    }
    return items.join(", ");
}

// condition() takes the SQL operator from this table, so the operator text of a request never
// enters the statement itself.
static const QHash<QString, QByteArray>& comparisons()
{
    static const QHash<QString, QByteArray> ops{
        {QStringLiteral("eq"), "="},   {QStringLiteral("neq"), "<>"}, {QStringLiteral("gt"), ">"},
        {QStringLiteral("gte"), ">="}, {QStringLiteral("lt"), "<"},   {QStringLiteral("lte"), "<="},
        {QStringLiteral("like"), "like"}, {QStringLiteral("ilike"), "ilike"},
    };
    return ops;
}

// `expression` is `[not.]op.value`; inside logic trees values may be double-quoted.
QByteArray RestQuery::condition(const QString& column, const QString& expression, Statement& st, bool quotedValues) const
{
    QString rest = expression;
    bool negate = false;
    if (rest.startsWith(QStringLiteral("not."))) {
        negate = true;
        rest = rest.mid(4);
    }
    // Only the first dot divides, so eq.1.5 keeps the value 1.5. For the column age, not.gte.18
    // becomes not (_t0."age" >= $1).
    const qsizetype dot = rest.indexOf(u'.');
    if (dot <= 0)
        throw badRequest(QStringLiteral("\"%1\" is not a filter").arg(expression));
    const QString op = rest.left(dot);
    QString value = rest.mid(dot + 1);
    // Filters always refer to the requested table, not to embedded ones.
    const QByteArray ref = columnRef(column, alias(0), st);
    QByteArray sql;
    if (op == QStringLiteral("in")) {
        if (!value.startsWith(u'(') || !value.endsWith(u')'))
            throw badRequest(QStringLiteral("the in filter needs a list in parentheses"));
        const QString inner = value.mid(1, value.size() - 2);
        QList<QByteArray> placeholders;
        if (!inner.isEmpty()) {
            for (const QString& item : splitTopLevel(inner, u','))
                placeholders.append(st.bind(unquote(item).toUtf8()));
        }
        // An empty list is no valid SQL after `in`, so false stands for it; not.in.() then becomes
        // not (false) and lets every row through.
        sql = placeholders.isEmpty() ? QByteArray("false") : ref + " in (" + placeholders.join(", ") + ')';
    } else if (op == QStringLiteral("is")) {
        // null, true and false are keywords here and not values to bind, so each is written out.
        const QString v = value.toLower();
        if (v == QStringLiteral("null"))
            sql = ref + " is null";
        else if (v == QStringLiteral("true"))
            sql = ref + " is true";
        else if (v == QStringLiteral("false"))
            sql = ref + " is false";
        else
            throw badRequest(QStringLiteral("the is filter takes null, true or false"));
    } else if (comparisons().contains(op)) {
        // Outside a logic tree quotes are part of the value, since no comma or parenthesis has to
        // be protected there.
        if (quotedValues)
            value = unquote(value);
        QByteArray bound = value.toUtf8();
        QByteArray lhs = ref;
        if (op == QStringLiteral("like") || op == QStringLiteral("ilike")) {
            // In a URL the asterisk stands for SQL's percent sign: like.ab* looks for ab%. The
            // cast lets the pattern be tried on columns that are not text.
            bound.replace('*', '%');
            lhs = "(" + ref + ")::text";
        }
        sql = lhs + ' ' + comparisons().value(op) + ' ' + st.bind(bound);
    } else {
        throw badRequest(QStringLiteral("unknown operator \"%1\"").arg(op));
    }
    // The parentheses make `not` cover the whole comparison. Comparing a null column gives null
    // with or without it, so such a row matches neither eq nor not.eq.
    return negate ? "not (" + sql + ')' : sql;
}

// Calls itself for nested trees. or with (age.lt.18,and(age.gt.60,active.is.true)) gives
// (_t0."age" < $1 or (_t0."age" > $2 and _t0."active" is true)); the parentheses around each level
// keep the meaning when it is joined with others.
QByteArray RestQuery::logicTree(const QString& op, const QString& body, bool negate, Statement& st) const
{
    if (!body.startsWith(u'(') || !body.endsWith(u')'))
        throw badRequest(QStringLiteral("a logic tree needs its conditions in parentheses"));
    QList<QByteArray> parts;
    for (QString item : splitTopLevel(body.mid(1, body.size() - 2), u',')) {
        item = item.trimmed();
        bool innerNegate = false;
        QString probe = item;
        if (probe.startsWith(QStringLiteral("not."))) {
            innerNegate = true;
            probe = probe.mid(4);
        }
        // A leading "not." is read for nested trees only. A single condition has it after the
        // column, as in age.not.eq.5, where condition() finds it.
        if (probe.startsWith(QStringLiteral("or(")) || probe.startsWith(QStringLiteral("and("))) {
            const qsizetype open = probe.indexOf(u'(');
            parts.append(logicTree(probe.left(open), probe.mid(open), innerNegate, st));
            continue;
        }
        // column.op.value; the column may hold JSON arrows but no dots
        const qsizetype dot = item.indexOf(u'.');
        if (dot <= 0)
            throw badRequest(QStringLiteral("\"%1\" is not a condition").arg(item));
        parts.append(condition(item.left(dot), item.mid(dot + 1), st, true));
    }
    if (parts.isEmpty())
        throw badRequest(QStringLiteral("empty logic tree"));
    const QByteArray joined = '(' + parts.join(op == QStringLiteral("or") ? " or " : " and ") + ')';
    return negate ? "not " + joined : joined;
}

// These keys must not become filters: whereClause() takes the others, apart from the logic trees,
// for column names.
static bool isReservedParameter(const QString& key)
{
    static const QStringList reserved{QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                      QStringLiteral("offset"), QStringLiteral("on_conflict"), QStringLiteral("columns")};
    return reserved.contains(key);
}

// Each parameter adds one condition, also when a key repeats: age=gte.18 and age=lt.65 must both
// hold. For not.or the key itself carries the negation, and mid(4) leaves or. Without filters the
// clause is empty and the statement covers the whole table.
QByteArray RestQuery::whereClause(const Request& request, Statement& st) const
{
    QList<QByteArray> conditions;
    for (const auto& [key, value] : request.query) {
        if (isReservedParameter(key))
            continue;
        if (key == QStringLiteral("or") || key == QStringLiteral("and"))
            conditions.append(logicTree(key, value, false, st));
        else if (key == QStringLiteral("not.or") || key == QStringLiteral("not.and"))
            conditions.append(logicTree(key.mid(4), value, true, st));
        else
            conditions.append(condition(key, value, st, false));
    }
    return conditions.isEmpty() ? QByteArray() : " where " + conditions.join(" and ");
}

QByteArray RestQuery::orderClause(const QString& order, Statement& st) const
{
    if (order.isEmpty())
        return {};
    QList<QByteArray> terms;
    // age.desc.nullslast,name gives _t0."age" desc nulls last, _t0."name". The words after the
    // column are matched against a fixed set and written out anew.
    for (const QString& term : order.split(u',')) {
        const QStringList parts = term.trimmed().split(u'.');
        QByteArray sql = columnRef(parts.first(), alias(0), st);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString& p = parts[i];
            if (p == QStringLiteral("asc"))
                sql += " asc";
            else if (p == QStringLiteral("desc"))
                sql += " desc";
            else if (p == QStringLiteral("nullslast"))
                sql += " nulls last";
            else if (p == QStringLiteral("nullsfirst"))
                sql += " nulls first";
            else
                throw badRequest(QStringLiteral("unknown order \"%1\"").arg(p));
        }
        terms.append(sql);
    }
    return " order by " + terms.join(", ");
}

static QByteArray limitClause(const Request& request, Statement& st)
{
    QByteArray sql;
    // The keywords come from this list and only the number from the request. Zero is allowed and a
    // negative number refused; a missing key adds nothing.
    for (const char* key : {"limit", "offset"}) {
        const QString text = request.queryValue(QString::fromLatin1(key));
        if (text.isEmpty())
            continue;
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok || n < 0)
            throw badRequest(QStringLiteral("%1 must be a whole number").arg(QString::fromLatin1(key)));
        sql += ' ' + QByteArray(key) + ' ' + st.bind(QByteArray::number(n)) + "::bigint";
    }
    return sql;
}

bool wantsSingleObject(const Request& request)
{
    // Searches within the header, as Accept may list several types or add parameters.
    return request.header("accept").contains("application/vnd.pgrst.object+json");
}

// Prefer may hold several tokens, as in "return=minimal, count=exact". Each is trimmed and
// compared whole, so a longer token that merely contains this one does not count.
bool preferIs(const Request& request, const QByteArray& token)
{
    for (const QByteArray& part : request.header("prefer").split(',')) {
        if (part.trimmed() == token)
            return true;
    }
    return false;
}

// Gives exactly one row even when `inner` finds none, then with [] and 0. select() searches for
// the text "::text, count(_r) from (" to add the total, so the two must be changed together.
QByteArray RestQuery::wrapRows(const QByteArray& inner, const Request& request) const
{
    Q_UNUSED(request);
    return "select coalesce(json_agg(_r), '[]'::json)::text, count(_r) from (" + inner + ") _r";
}

Statement RestQuery::select(const Request& request) const
{
    Statement st;
    const QByteArray cols = selectList(request.queryValue(QStringLiteral("select")), table_, 0, st);
    // Kept apart from order and limit because the total is counted over this text alone: with
    // limit=10 and 25 matching rows, count(_r) is 10 and the total 25.
    const QByteArray from = " from public." + quoteIdentifier(table_) + ' ' + alias(0) + whereClause(request, st);
    const QByteArray inner = "select " + cols + from + orderClause(request.queryValue(QStringLiteral("order")), st) + limitClause(request, st);
    st.sql = wrapRows(inner, request);
    // The total without limit and offset, for the answer's Content-Range; the filters' parameters
    // serve both uses of the same conditions.
    if (preferIs(request, "count=exact"))
        st.sql.replace("::text, count(_r) from (", "::text, count(_r), (select count(*)" + from + ") from (");
    return st;
}

// Gathers the keys of all rows into `columns` and returns the body as a JSON array, a single
// object becoming an array of one. Rows may differ in their keys: {"a":1} and {"b":2} give the
// columns a and b, and json_populate_recordset() fills the missing ones with null.
QByteArray RestQuery::writeColumns(const QByteArray& body, QStringList& columns) const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !(doc.isObject() || doc.isArray()))
        throw RestError{400, "PGRST102", QStringLiteral("Empty or invalid json"), {}, {}};
    QJsonArray rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const auto& row : rows) {
        if (!row.isObject())
            throw RestError{400, "PGRST102", QStringLiteral("All object keys must match"), {}, {}};
        for (const QString& key : row.toObject().keys()) {
            if (!columns.contains(key)) {
                // Checks the key before any SQL is built from it.
                quoteIdentifier(key);
                columns.append(key);
            }
        }
    }
    // Reached with an empty array or with objects that have no keys, for which there would be no
    // columns to write.
    if (columns.isEmpty())
        throw RestError{400, "PGRST102", QStringLiteral("Empty or invalid json"), {}, {}};
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

static QByteArray quotedList(const QStringList& names, const QByteArray& prefix = {})
{
    QList<QByteArray> out;
    for (const QString& n : names)
        out.append(prefix + RestQuery::quoteIdentifier(n));
    return out.join(", ");
}

Statement RestQuery::insert(const Request& request) const
{
    Statement st;
    QStringList columns;
    const QByteArray rows = writeColumns(request.body, columns);
    const QByteArray table = "public." + quoteIdentifier(table_);
    // The write stands in a CTE, so the select list can read the written rows from _w under the
    // alias _t0, embeddings included. All rows travel as one JSON parameter, and the table's row
    // type converts the values. Columns that no row names are not listed and take their defaults.
    QByteArray sql = "with _w as (insert into " + table + " as _t0 (" + quotedList(columns) + ") select "
        + quotedList(columns) + " from json_populate_recordset(null::" + table + ", " + st.bind(rows) + "::json)";
    const bool merge = preferIs(request, "resolution=merge-duplicates");
    const bool ignore = preferIs(request, "resolution=ignore-duplicates");
    if (merge || ignore) {
        QStringList keys;
        const QString named = request.queryValue(QStringLiteral("on_conflict"));
        // on_conflict may name several columns, separated by commas. Without it the table's own
        // key is looked up.
        if (!named.isEmpty())
            keys = named.split(u',');
        else
            keys = keys_(table_);
        if (keys.isEmpty())
            throw badRequest(QStringLiteral("no key to merge on"));
        sql += " on conflict (" + quotedList(keys) + ")";
        // Wins when both preferences are given. A row skipped this way is not returned by the
        // insert, so it is missing from the answer and its count.
        if (ignore) {
            sql += " do nothing";
        } else {
            QList<QByteArray> sets;
            // `excluded` is the row that was to be inserted. Only columns named in the body are
            // set, so the others keep their stored values.
            for (const QString& c : columns)
                sets.append(quoteIdentifier(c) + " = excluded." + quoteIdentifier(c));
            sql += " do update set " + sets.join(", ");
        }
    }
    sql += " returning _t0.*)";
    const QByteArray cols = selectList(request.queryValue(QStringLiteral("select")), table_, 0, st);
    st.sql = sql + ' ' + wrapRows("select " + cols + " from _w " + alias(0), request);
    return st;
}

Statement RestQuery::update(const Request& request) const
{
    Statement st;
    QStringList columns;
    QByteArray rows = writeColumns(request.body, columns);
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    // One set of values is written to every row the filters match, so a list of objects has no
    // meaning here.
    if (!doc.isObject())
        throw RestError{400, "PGRST102", QStringLiteral("An update takes one object"), {}, {}};
    const QByteArray table = "public." + quoteIdentifier(table_);
    QList<QByteArray> sets;
    for (const QString& c : columns)
        sets.append(quoteIdentifier(c) + " = _src." + quoteIdentifier(c));
    // _src is a single row made from the body, so each matching row of the table meets it once and
    // the filters alone decide which rows change. The body is bound first and is $1; the filters'
    // values follow from $2 on.
    QByteArray sql = "with _w as (update " + table + " as _t0 set " + sets.join(", ") + " from json_populate_record(null::"
        + table + ", " + st.bind(request.body) + "::json) _src";
    const QByteArray where = whereClause(request, st);
    sql += where + " returning _t0.*)";
    const QByteArray cols = selectList(request.queryValue(QStringLiteral("select")), table_, 0, st);
    st.sql = sql + ' ' + wrapRows("select " + cols + " from _w " + alias(0), request);
    return st;
}

// The deleted rows live on in _w through `returning`, so the select list can still read them for
// the answer.
Statement RestQuery::remove(const Request& request) const
{
    Statement st;
    QByteArray sql = "with _w as (delete from public." + quoteIdentifier(table_) + " as _t0" + whereClause(request, st)
        + " returning _t0.*)";
    const QByteArray cols = selectList(request.queryValue(QStringLiteral("select")), table_, 0, st);
    st.sql = sql + ' ' + wrapRows("select " + cols + " from _w " + alias(0), request);
    return st;
}

} // namespace gateway
