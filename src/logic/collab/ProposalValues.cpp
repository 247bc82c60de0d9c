/*
 * Turns proposal values held as JSON into short display text, compares two date-times down to the
 * minute, and names what a proposal changes. formatProposalValue goes from the special to the
 * general: null first, then the two player fields with a form of their own, then whatever is not
 * text, and text last, where dates get a further step. No state is kept; the language comes from
 * the catalog passed in.
 */
#include "logic/collab/ProposalValues.h"

#include "core/DateTime.h"
#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DateSkeleton.h"
#include "l10n/DomainLabels.h"
#include "logic/collab/ProposalApplier.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"

#include <QLocale>

namespace {

const QString kDash = QStringLiteral("\u2014");

bool isPlayerField(const std::optional<ProposalTarget>& target, const char* field)
{
    return target && target->type == ProposalType::playerField && target->field == QLatin1String(field);
}

// A whole float loses its fraction, so 3.0 gives "3", while 3.5 goes to the JSON dump.
QString plain(const Json& value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound keeps the cast to qint64 in range; NaN fails the first test and infinity the
        // second.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return json::dump(value);
}

QString dateText(const AppLocalizations& t, const DateTime& when, bool withTime)
{
    const QString code = t.localeName();
    // The locale's own short format steps in when the skeleton yields nothing.
    const QString day = DateSkeleton::format(when.date(), code, "yMd")
                            .value_or(QLocale(code).toString(when.date(), QLocale::ShortFormat));
    if (!withTime)
        return day;
    // Hour 9 and minute 5 give "09:05" in every language.
    return day + u' ' + QStringLiteral("%1:%2").arg(when.hour(), 2, 10, QChar(u'0')).arg(when.minute(), 2, 10, QChar(u'0'));
}

} // namespace

QString formatProposalValue(const AppLocalizations& t, const std::optional<ProposalTarget>& target, const Json& value)
{
    if (value.is_null())
        return kDash;
    if (isPlayerField(target, "roles") && value.is_array()) {
        if (value.empty())
            return kDash;
        QStringList roles;
        for (const Json& role : value)
            roles.append(DomainLabels::role(t, role.is_string() ? json::toQString(role) : plain(role)));
        return roles.join(QStringLiteral(", "));
    }
    if (isPlayerField(target, "height") && value.is_number()) {
        const double metres = value.get<double>();
        // A height of zero counts as not set.
        if (metres == 0)
            return kDash;
        return QLocale(t.localeName()).toString(metres, 'f', 2) + QStringLiteral(" m");
    }
    if (!value.is_string())
        return plain(value);
    const QString text = json::toQString(value);
    if (text.isEmpty())
        return kDash;
    // Text that does not parse as a date falls through and is shown unchanged.
    if (target && target->field == QLatin1String("date") && target->type != ProposalType::setScore) {
        if (const std::optional<DateTime> when = DateTime::parse(text)) {
            // Converted before the day is taken, because near midnight the local day can differ
            // from the UTC one.
            const DateTime local = when->isUtc() ? when->toLocal() : *when;
            return dateText(t, local, target->type == ProposalType::matchField);
        }
    }
    return text;
}

bool sameToTheMinute(const Json& proposed, const Json& current)
{
    const std::optional<DateTime> a = proposed.is_string() ? DateTime::parse(json::toQString(proposed)) : std::nullopt;
    const std::optional<DateTime> b = current.is_string() ? DateTime::parse(json::toQString(current)) : std::nullopt;
    if (!a || !b)
        return ProposalApplier::same(proposed, current);
    // Compared as the pickers showed them: in local wall-clock time.
    const DateTime left = a->toLocal();
    const DateTime right = b->toLocal();
    // Seconds are dropped, not rounded: 18:30:00 equals 18:30:59 but not 18:31:00.
    return left.date() == right.date() && left.hour() == right.hour() && left.minute() == right.minute();
}

QString proposalSubject(const Match& match)
{
    return (match.ourTeamName + QStringLiteral(" - ") + match.opponentName).trimmed();
}

QString proposalSubject(const TeamPlayer& player)
{
    const QString name = (player.firstName + u' ' + player.lastName).trimmed();
    // Zero or a negative number is left out and the name stands alone.
    return player.number > 0 ? QStringLiteral("#%1 %2").arg(player.number).arg(name) : name;
}

QString proposalSubject(const AppLocalizations& t, const ScheduleEvent& event)
{
    // A title made only of blanks counts as missing.
    if (event.title && !event.title->trimmed().isEmpty())
        return event.title->trimmed();
    const QDate day = event.date.date();
    return DateSkeleton::format(day, t.localeName(), "yMMMd").value_or(day.toString(Qt::ISODate));
}
