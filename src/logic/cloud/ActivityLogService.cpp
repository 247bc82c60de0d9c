/*
 * Queries the activity_log table, turns its rows into entries and writes entries as CSV. A fetch
 * combines the time range with the cleaned search term in one query, and its callback parses the
 * rows; a single unreadable row makes the whole answer an error. Labels, kinds and detail texts
 * are derived from an entry's action and details when asked for, with fallbacks for codes that are
 * not listed. Results arrive only through the callback, and no state is kept between calls.
 */
#include "logic/cloud/ActivityLogService.h"

#include "core/Json.h"
#include "logic/cloud/CloudAccess.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// The action is compared as Latin-1 and the label is decoded as UTF-8, so an action code has to
// stay plain ASCII while a label may carry accents.
struct LabelOf {
    const char* action;
    const char* label;
};

// The log's action codes are Italian words, and so are their labels on the screen.
constexpr LabelOf kLabels[] = {
    {"accesso", "Accesso"},
    {"account_creato", "Account creato"},
    {"account_eliminato", "Account eliminato"},
    {"profilo_creato", "Profilo creato"},
    {"profilo_modificato", "Profilo modificato"},
    {"ruolo_cambiato", "Ruolo cambiato"},
    {"squadra_creata", "Squadra creata"},
    {"squadra_rinominata", "Squadra rinominata"},
    {"squadra_proprietario_cambiato", "Proprietario cambiato"},
    {"squadra_eliminata", "Squadra eliminata"},
    {"codice_rigenerato", "Codice rigenerato"},
    {"membro_aggiunto", "Membro entrato"},
    {"membro_modificato", "Membro modificato"},
    {"membro_rimosso", "Membro uscito"},
    {"giocatore_collegato", "Giocatore collegato"},
    {"dati_pubblicati", "Dati pubblicati"},
    {"condivisione_rimossa", "Condivisione tolta"},
    {"messaggio_scritto", "Messaggio scritto"},
    {"messaggio_cancellato", "Messaggio cancellato"},
    {"consiglio_proposto", "Proposta fatta"},
};

QString spaced(QString code)
{
    return code.replace(u'_', u' ');
}

// Null and undefined values give an empty text, which detailText takes as the sign to leave the
// key out.
QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = qint64(number);
        // A whole number is printed as an integer, because the double form keeps six significant
        // digits: 1500000 would read "1.5e+06". A value such as 2.5 keeps the double form.
        return double(whole) == number ? QString::number(whole) : QString::number(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

// Quoted for CSV; a cell that a spreadsheet would take for a formula is kept as text.
QString csvField(const QString& value)
{
    QString text = value;
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            text.prepend(u'\'');
    }
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too: say "hi" becomes "say ""hi""".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

ActivityEntry ActivityEntry::fromMap(const QJsonObject& row)
{
    const QJsonValue at = row.value(QStringLiteral("at"));
    const std::optional<DateTime> parsed = at.isString() ? DateTime::parse(at.toString()) : std::nullopt;
    if (!parsed || parsed->isNull())
        throw JsonFormatError("an activity row without a readable time");
    const QJsonValue action = row.value(QStringLiteral("action"));
    if (!action.isString())
        throw JsonFormatError("an activity row without an action");
    ActivityEntry entry;
    entry.at = parsed->toLocal();
    entry.action = action.toString();
    // From here on a wrong type is tolerated, unlike time and action above: an e-mail or team name
    // that is not text stays unset, and details that are not an object become an empty object.
    const QJsonValue email = row.value(QStringLiteral("actor_email"));
    if (email.isString())
        entry.actorEmail = email.toString();
    const QJsonValue team = row.value(QStringLiteral("team_name"));
    if (team.isString())
        entry.teamName = team.toString();
    entry.details = row.value(QStringLiteral("details")).toObject();
    return entry;
}

QString ActivityEntry::label() const
{
    // Exact codes go first. "consiglio_proposto" is listed and gives "Proposta fatta"; the prefix
    // rule below would have made "Proposta proposto" of it.
    for (const LabelOf& known : kLabels) {
        if (action == QLatin1StringView(known.action))
            return QString::fromUtf8(known.label);
    }
    // Covers the codes of this family that are not listed: "consiglio_in_attesa" loses its
    // ten-character prefix and reads "Proposta in attesa".
    static const QString proposal = QStringLiteral("consiglio_");
    if (action.startsWith(proposal))
        return QStringLiteral("Proposta ") + spaced(action.mid(proposal.size()));
    return spaced(action);
}

QString ActivityEntry::kind() const
{
    // Mostly decided by prefix, so a new code of a known family gets its kind without a change
    // here. Codes outside their family's prefix are named one by one, and whatever matches nothing
    // ends as "dati".
    if (action.startsWith(QStringLiteral("account_")) || action == QStringLiteral("accesso")
        || action.startsWith(QStringLiteral("profilo_")))
        return QStringLiteral("account");
    if (action.startsWith(QStringLiteral("squadra_")) || action == QStringLiteral("codice_rigenerato"))
        return QStringLiteral("squadra");
    if (action.startsWith(QStringLiteral("membro_")) || action == QStringLiteral("giocatore_collegato"))
        return QStringLiteral("membri");
    if (action.startsWith(QStringLiteral("consiglio_")))
        return QStringLiteral("consigli");
    if (action.startsWith(QStringLiteral("messaggio_")))
        return QStringLiteral("chat");
    return QStringLiteral("dati");
}

QString ActivityEntry::detailText() const
{
    QStringList parts;
    // QJsonObject iterates in key order, so the pairs come out sorted by key: b = 2 and a = "x"
    // give "a: x · b: 2".
    for (auto it = details.begin(); it != details.end(); ++it) {
        const QString value = textOf(it.value());
        if (!value.isEmpty())
            parts << it.key() + QStringLiteral(": ") + value;
    }
    return parts.join(QStringLiteral(" · "));
}

QString ActivityLogService::searchTerm(const QString& typed)
{
    QString term = typed.trimmed();
    // "rossi, (a%)" becomes "rossi a". A text made only of these characters becomes empty, and
    // fetch then adds no search filter.
    for (const QChar removed : {u',', u'(', u')', u'%', u'*'})
        term.remove(removed);
    return term;
}

void ActivityLogService::fetch(const std::optional<DateTime>& from, const QString& search, const std::optional<DateTime>& to,
                               std::function<void(CloudResult<QList<ActivityEntry>>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        // Without a backend the callback runs before fetch returns; otherwise it runs from the
        // query's callback. Callers have to cope with both.
        done(QList<ActivityEntry>{});
        return;
    }
    TableQuery query = client->from(QStringLiteral("activity_log"));
    query.select(QStringLiteral("at, action, actor_email, team_name, details"));
    // The lower bound is inclusive and the upper one exclusive, so two ranges that meet at one
    // instant share no row. Both bounds are sent in UTC.
    if (from)
        query.where(RestFilter::gte(QStringLiteral("at"), from->toUtc().toIso()));
    if (to)
        query.where(RestFilter::lt(QStringLiteral("at"), to->toUtc().toIso()));
    // The term is looked for as plain text: "_" and "\" match only themselves.
    const QString term = searchTerm(search);
    if (!term.isEmpty()) {
        query.where(RestFilter::anyOf({RestFilter::ilikeContains(QStringLiteral("actor_email"), term),
                                       RestFilter::ilikeContains(QStringLiteral("team_name"), term)}));
    }
    // With the newest first, the limit cuts off the oldest rows of the range.
    query.order(QStringLiteral("at"), false, true).limit(kMaxRows);
    query.fetch([done](CloudResult<QJsonArray> rows) {
        if (!rows.ok()) {
            done(rows.error());
            return;
        }
        QList<ActivityEntry> entries;
        // The exception is turned into a result here, inside the callback. Entries parsed before
        // the bad row are dropped, so the caller gets either the full list or an error.
        try {
            for (const QJsonValue& row : rows.value())
                entries.append(ActivityEntry::fromMap(row.toObject()));
        } catch (const JsonFormatError& error) {
            done(CloudError::invalid(QString::fromUtf8(error.what())));
            return;
        }
        done(entries);
    });
}

QString ActivityLogService::toCsv(const QList<ActivityEntry>& entries)
{
    // The column names follow the order of the fields below; a change to one needs the same change
    // to the other.
    QString csv = QStringLiteral("quando,azione,chi,squadra,dettagli\n");
    for (const ActivityEntry& e : entries) {
        QString when = e.at.toLocal().toIso();
        const QStringList fields{csvField(when), csvField(e.action), csvField(e.actorEmail.value_or(QString())),
                                 csvField(e.teamName.value_or(QString())), csvField(e.detailText())};
        csv += fields.join(u',') + u'\n';
    }
    return csv;
}
