/*
 * Builds the player and staff tables as plain data: columns with widths and styles, and rows of
 * formatted cells. Each column can carry a card width and a PDF width, and widths turns one of the
 * two sets into sizes for a given total. players and staff describe their columns first, then add
 * one row per person in sorted order. Cells belong to columns by position alone, so the column
 * list and the row list have to change together. Missing values that go through txt, date, num or
 * sizeText come out as a dash.
 */
#include "logic/roster/RosterTables.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "l10n/TeamLabels.h"
#include "logic/roster/BodyFigures.h"

#include <QLocale>
#include <algorithm>

namespace {

const QString kDash = QStringLiteral("\u2014");

// widths treats a column as fixed while its flex is not above 0, so flex is left at its default
// here.
RosterTables::Column fixed(const QString& header, qreal card, qreal pdf, bool centred)
{
    RosterTables::Column c;
    c.header = header;
    c.cardWidth = card;
    c.pdfWidth = pdf;
    c.centred = centred;
    return c;
}

// flex is a share, not a size: widths divides what the fixed columns leave over in proportion to
// it.
RosterTables::Column flexible(const QString& header, qreal flex)
{
    RosterTables::Column c;
    c.header = header;
    c.flex = flex;
    return c;
}

RosterTables::Cell plain(const QString& text)
{
    return RosterTables::Cell { text, false, std::nullopt };
}

RosterTables::Cell bold(const QString& text)
{
    return RosterTables::Cell { text, true, std::nullopt };
}

// Expired and critical certificates in red, expiring ones in amber, both bold.
RosterTables::Cell certificate(const TeamPlayer& player, const QString& languageCode)
{
    // Starts as a plain cell; a status other than the three below keeps it without bold or colour.
    RosterTables::Cell cell = plain(RosterTables::date(player.medCertExpiry, languageCode));
    const auto status = player.medCertStatus();
    if (status == MedCertStatus::expired || status == MedCertStatus::critical) {
        cell.bold = true;
        cell.color = QColor::fromRgba(RosterTables::kRed);
    } else if (status == MedCertStatus::expiring) {
        cell.bold = true;
        cell.color = QColor::fromRgba(RosterTables::kAmber);
    }
    return cell;
}

QString sizeText(const std::optional<QString>& size)
{
    return size ? *size : kDash;
}

} // namespace

QString RosterTables::txt(const std::optional<QString>& text)
{
    // Absent and blank text end alike: "  " gives the dash, " ab " gives "ab".
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? kDash : trimmed;
}

QString RosterTables::date(const std::optional<DateTime>& date, const QString& languageCode)
{
    return date ? TeamLabels::teamDateText(*date, languageCode) : kDash;
}

QString RosterTables::num(const std::optional<double>& value, int decimals)
{
    return value ? numbers::formatFixed(*value, decimals) : kDash;
}

QList<TeamPlayer> RosterTables::sortedPlayers(const TeamProfile& team)
{
    QList<TeamPlayer> players = team.players;
    // The sort is stable, so players with equal numbers keep their stored order.
    std::stable_sort(players.begin(), players.end(),
        [](const TeamPlayer& a, const TeamPlayer& b) { return a.number < b.number; });
    return players;
}

QList<StaffMember> RosterTables::sortedStaff(const TeamProfile& team)
{
    QList<StaffMember> staff = team.staff;
    std::stable_sort(staff.begin(), staff.end(), [](const StaffMember& a, const StaffMember& b) {
        if (a.roleRank() != b.roleRank())
            return a.roleRank() < b.roleRank();
        // Plain UTF-16 order: upper case before lower case, as the lists always sorted.
        return QString::compare(a.lastName, b.lastName, Qt::CaseSensitive) < 0;
    });
    return staff;
}

RosterTables::Table RosterTables::players(const TeamProfile& team, const AppLocalizations& t)
{
    Table table;
    Column number = fixed(t.teamColNumber(), 30, 22, true);
    number.bold = true;
    Column last = flexible(t.teamColLastName(), 2.0);
    last.bold = true;
    Column email = flexible(t.teamColEmail(), 4.1);
    email.cardSmall = true;
    email.pdfSmall = true;
    Column phone = fixed(t.teamColPhone(), 124, 92, false);
    phone.cardSmall = true;
    // Thirteen columns in the order of the thirteen cells pushed per row below; a column added or
    // moved here needs the same change there, or the later values land under the wrong headers.
    table.columns = { number, last, flexible(t.teamColFirstName(), 1.7), flexible(t.teamColRole(), 2.4), email, phone,
        fixed(t.teamColBirthShort(), 74, 52, true), fixed(t.teamColWeight(), 48, 38, true),
        fixed(t.teamColHeight(), 52, 40, true), fixed(t.teamColJumpShort(), 44, 38, true),
        fixed(t.teamColBmi(), 38, 28, true), fixed(t.teamColCertificate(), 74, 52, true),
        fixed(t.teamColSize(), 42, 30, true) };

    const QString language = t.localeName();
    for (const TeamPlayer& p : sortedPlayers(team)) {
        QString role = TeamLabels::rolesLabelFor(p, t);
        // The captain is marked inside the role text, as the table has no column for it.
        if (team.isCaptain(p.id))
            role += QStringLiteral(" (C)");
        // The second argument of num is the count of decimals: one for weight and BMI, two for
        // height, none for jump.
        table.rows.push_back({ bold(QString::number(p.number)), bold(txt(p.lastName)), plain(p.firstName), plain(role),
            plain(txt(p.email)), plain(txt(p.phone)), plain(date(p.birthDate, language)), plain(num(p.weight, 1)),
            plain(num(p.height, 2)), plain(num(p.jump, 0)), plain(num(BodyFigures::bmi(p.weight, p.height), 1)),
            certificate(p, language), plain(sizeText(p.size)) });
    }
    return table;
}

RosterTables::Table RosterTables::staff(const TeamProfile& team, const AppLocalizations& t)
{
    Table table;
    Column role = flexible(t.teamColRole(), 2.2);
    role.bold = true;
    Column last = flexible(t.teamColLastName(), 2.0);
    last.bold = true;
    Column phone = fixed(t.teamColPhone(), 124, 92, false);
    phone.cardSmall = true;
    Column email = flexible(t.teamColEmail(), 3.4);
    email.cardSmall = true;
    email.pdfSmall = true;
    // Seven columns for the seven cells below. Phone comes before e-mail here, the other way round
    // from the players' table.
    table.columns = { role, last, flexible(t.teamColFirstName(), 1.7), phone, email,
        fixed(t.teamColBirthShort(), 74, 52, true), fixed(t.teamColSize(), 42, 30, true) };

    const QString language = t.localeName();
    for (const StaffMember& m : sortedStaff(team)) {
        table.rows.push_back({ bold(TeamLabels::staffRoleLabel(t, m.role)), bold(txt(m.lastName)), plain(m.firstName),
            plain(txt(m.phone)), plain(txt(m.email)), plain(date(m.birthDate, language)), plain(sizeText(m.size)) });
    }
    return table;
}

std::vector<qreal> RosterTables::widths(const std::vector<Column>& columns, qreal total, bool pdf)
{
    qreal fixedSum = 0;
    qreal flexSum = 0;
    for (const Column& c : columns) {
        if (c.flex > 0)
            flexSum += c.flex;
        else
            fixedSum += pdf ? c.pdfWidth : c.cardWidth;
    }
    // With a total of 500, fixed columns adding up to 200 and flex values 2 and 1, the unit is 100
    // and the flexible columns get 200 and 100. When the fixed columns alone exceed the total, the
    // flexible ones shrink to 0 instead of going negative, and the fixed ones keep their width.
    // The flexSum test avoids a division by zero when no column is flexible.
    const qreal unit = flexSum > 0 ? std::max<qreal>(0, total - fixedSum) / flexSum : 0;
    std::vector<qreal> out;
    out.reserve(columns.size());
    for (const Column& c : columns)
        out.push_back(c.flex > 0 ? c.flex * unit : (pdf ? c.pdfWidth : c.cardWidth));
    return out;
}

QString RosterTables::teamTitle(const TeamProfile& team, const AppLocalizations& t)
{
    return team.teamName.isEmpty() ? t.teamDefaultName() : team.teamName;
}

QString RosterTables::counts(const TeamProfile& team, const AppLocalizations& t)
{
    QString line = t.teamPlayersCount(int(team.players.size()));
    // The staff part is left out when there is no staff, while the player count is shown even at
    // 0.
    if (!team.staff.isEmpty())
        line += QStringLiteral("  \u00B7  ") + t.teamStaffCount(int(team.staff.size()));
    return line;
}

QString RosterTables::sectionLabel(const QString& name, int count, const QString& languageCode)
{
    // Only the name is upper-cased, by the rules of the given language: "Staff" with 3 in English
    // gives "STAFF  (3)".
    return LocaleCase::upper(languageCode, name) + QStringLiteral("  (") + QString::number(count) + u')';
}
