/*
 * Builds a team's workbook and its JSON file, offers either one in a save dialog, and reads a JSON
 * file back into a team. For the workbook, each sheet is described as a list of columns that know
 * how to read their value from a player or a staff member, and one template writes such a list
 * with its titles, headings and widths. The way back goes from a size-capped read through a
 * limited parse to the team's own JSON reader, with failures on that path reported as
 * TeamFileError. The functions share no state beyond their arguments.
 */
#include "logic/roster/TeamExportService.h"

#include "core/Json.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/exports/XlsxBook.h"
#include "logic/roster/BodyFigures.h"
#include "logic/roster/RosterTables.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <variant>
#include <xlsxwriter.h>

namespace {

// Column widths are counted in characters: the cap for a column that names none, the least width,
// and the room added to the longest text.
constexpr double kDefaultMaxWidth = 34;
constexpr double kMinWidth = 6;
constexpr double kWidthPadding = 2.5;

// What a cell holds: nothing, a text, an integer or a decimal.
using CellValue = std::variant<std::monostate, QString, int, double>;

// The shortest text that reads back as the number, always with a decimal point
// (70 -> "70.0", 1.85 -> "1.85"), as the column width counts it.
QString decimalText(double value)
{
    // The shortest form of a double has at most 24 characters, so the buffer cannot run out and
    // the error code needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A text with an exponent, "nan" or "inf" is left alone: ".0" behind "1e+22" would no longer
    // read as a number.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

// One sheet column: its heading, the reader of its value and its width cap. The factories wrap a
// getter of an optional value so that a missing value becomes the empty variant, and the type they
// put into the variant decides later whether a text or a number cell is written.
template <class Item>
struct Col {
    QString header;
    std::function<CellValue(const Item&)> value;
    double maxWidth = kDefaultMaxWidth;

    static Col text(QString header, std::function<std::optional<QString>(const Item&)> get,
        double maxWidth = kDefaultMaxWidth)
    {
        // The getter is captured by copy, because the column is used long after the factory's
        // parameter is gone.
        return Col { std::move(header), [get](const Item& item) -> CellValue {
                        const auto v = get(item);
                        // An empty text counts as no value, the same as a missing one.
                        return v && !v->isEmpty() ? CellValue(*v) : CellValue();
                    },
            maxWidth };
    }
    static Col integer(QString header, std::function<std::optional<int>(const Item&)> get)
    {
        return Col { std::move(header), [get](const Item& item) -> CellValue {
                        const auto v = get(item);
                        // Only a missing value leaves the cell empty; a 0 is a value and is
                        // written.
                        return v ? CellValue(*v) : CellValue();
                    } };
    }
    static Col decimal(QString header, std::function<std::optional<double>(const Item&)> get)
    {
        return Col { std::move(header), [get](const Item& item) -> CellValue {
                        const auto v = get(item);
                        return v ? CellValue(*v) : CellValue();
                    } };
    }
};

// The text by which a cell is measured, not what is stored: a decimal 70 goes into the sheet as a
// number but counts as "70.0", four characters. An empty result marks a cell without a value.
QString textForm(const CellValue& value)
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* i = std::get_if<int>(&value))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value))
        return decimalText(*d);
    return {};
}

// Characters as a reader counts them: a character outside the basic plane is one.
qsizetype charCount(const QString& text)
{
    // Such a character takes two UTF-16 units, a high and a low surrogate; leaving out the low one
    // counts the pair once.
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// Lays out one sheet from the top: the titles, one blank row, the headings, then the items. With
// one title, counted from 0, the title is in row 0, the headings in row 2 and the first item in
// row 3. The message for an empty list takes the place of the first item. Column widths come last,
// when the longest text of each column is known.
template <class Item>
void writeSheet(lxw_worksheet* ws, lxw_format* header, const std::vector<Col<Item>>& columns,
    const QList<Item>& items, const QStringList& titles, const std::optional<QString>& emptyMessage)
{
    XlsxSheet sheet(ws);
    const int t = int(titles.size());
    for (int i = 0; i < t; ++i)
        sheet.text(i, 0, titles.at(i));
    // Starts with the heading, so a column is measured by it even without items. Titles and the
    // empty message are not measured; they would stretch the first column.
    std::vector<qsizetype> longest(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        sheet.text(t + 1, int(c), columns[c].header, header);
        longest[c] = charCount(columns[c].header);
    }
    if (items.isEmpty() && emptyMessage)
        sheet.text(t + 2, 0, *emptyMessage);
    for (qsizetype k = 0; k < items.size(); ++k) {
        const int row = t + 2 + int(k);
        for (size_t c = 0; c < columns.size(); ++c) {
            const CellValue value = columns[c].value(items.at(k));
            const QString form = textForm(value);
            // Must come before the type tests below: it sorts out the empty variant, so the last
            // branch can rely on finding a double, where std::get would otherwise throw.
            if (form.isEmpty())
                continue;
            if (const auto* s = std::get_if<QString>(&value))
                sheet.text(row, int(c), *s);
            else if (const auto* i = std::get_if<int>(&value))
                sheet.number(row, int(c), double(*i));
            else
                sheet.number(row, int(c), std::get<double>(value));
            longest[c] = std::max(longest[c], charCount(form));
        }
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        // A longest text of 2 gives 4.5 and is raised to 6; one of 40 gives 42.5 and is cut to the
        // default cap of 34. A column's own cap must not be below the least width, as std::clamp
        // requires low <= high.
        const double width = std::clamp(double(longest[c]) + kWidthPadding, kMinWidth, columns[c].maxWidth);
        sheet.columnWidth(int(c), width);
    }
}

// Without a date the result is none, which the text column turns into an empty cell.
std::optional<QString> dateOrNull(const std::optional<DateTime>& date, const QString& language)
{
    if (!date)
        return std::nullopt;
    return TeamLabels::teamDateText(*date, language);
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// Reads a file for the team reader without letting its size decide how much memory is taken: the
// reported size is tested first, and the read itself is bounded as well. An empty file is no error
// here and gives empty bytes.
QByteArray readCapped(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw TeamFileError("the file cannot be read");
    if (file.size() > TeamExportService::kMaxFileBytes)
        throw TeamFileError("the file is larger than the team file limit");
    // One byte past the cap: a file that grows while it is read is refused too.
    const QByteArray bytes = file.read(TeamExportService::kMaxFileBytes + 1);
    // A failed read can still return some bytes, so the error state is asked before they are used.
    if (file.error() != QFileDevice::NoError)
        throw TeamFileError("the file cannot be read");
    return bytes;
}

FileSaveOutcome offer(QWidget* parent, const QString& title, const QString& name, const QString& filter,
    const QByteArray& bytes)
{
    // Without a dialog service this throws instead of returning an outcome, so that it cannot be
    // mistaken for a dismissed dialog.
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw std::runtime_error("no file dialog is available");
    return dialogs->saveFile(parent, title, name, filter, bytes);
}

} // namespace

QString TeamExportService::slug(const QString& teamName)
{
    if (teamName.isEmpty())
        return QStringLiteral("Squadra");
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_]"));
    static const QRegularExpression runs(QStringLiteral("_+"));
    QString out = teamName;
    // Replace first, then merge: in "Volley Città 1" the "à" and the space after it give two
    // underscores, which the next step makes one, for "Volley_Citt_1". A name made only of outside
    // characters ends as "_".
    out.replace(outside, QStringLiteral("_"));
    out.replace(runs, QStringLiteral("_"));
    return out;
}

QString TeamExportService::workbookFileName(const TeamProfile& team)
{
    return QStringLiteral("VolleyKELM_") + slug(team.teamName) + QStringLiteral(".xlsx");
}

QString TeamExportService::teamFileName(const TeamProfile& team)
{
    return QStringLiteral("VolleyKELM_") + slug(team.teamName) + QStringLiteral(".json");
}

// Writes the roster sheet, the contacts sheet and, when there is staff, the staff sheet, in that
// order. The column getters hold references to the team and the texts, which is sound because the
// columns do not outlive this call.
QByteArray TeamExportService::workbook(const TeamProfile& team, const AppLocalizations& t)
{
    const QString language = t.localeName();
    const QList<TeamPlayer> players = RosterTables::sortedPlayers(team);
    QList<StaffMember> staff = team.staff;
    // Sorted by role rank alone; the stable sort leaves members of equal rank in the team's own
    // order.
    std::stable_sort(staff.begin(), staff.end(),
        [](const StaffMember& a, const StaffMember& b) { return a.roleRank() < b.roleRank(); });

    XlsxBook book;
    lxw_format* header = book.addFormat();
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_bg_color(header, 0x263238);
    format_set_font_color(header, 0xFFFFFF);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);

    using P = Col<TeamPlayer>;
    // These six columns are made once and copied into both player sheets, so a heading, getter or
    // cap changed here changes in both. The contacts sheet puts the phone before the e-mail.
    const P number = P::integer(t.teamColNumber(), [](const TeamPlayer& p) { return p.number; });
    const P first = P::text(t.teamColFirstName(), [](const TeamPlayer& p) { return p.firstName; });
    const P last = P::text(t.teamColLastName(), [](const TeamPlayer& p) { return p.lastName; });
    const P roles = P::text(
        t.teamColRoles(), [&t](const TeamPlayer& p) { return TeamLabels::rolesLabelFor(p, t); }, 50);
    const P email = P::text(t.teamColEmail(), [](const TeamPlayer& p) { return p.email; }, 32);
    const P phone = P::text(t.teamColPhone(), [](const TeamPlayer& p) { return p.phone; });

    const std::vector<P> rosterColumns { number, first, last, roles, email, phone,
        P::text(t.teamColBirthDate(), [language](const TeamPlayer& p) { return dateOrNull(p.birthDate, language); }),
        P::decimal(t.teamFieldWeight(), [](const TeamPlayer& p) { return p.weight; }),
        P::decimal(t.teamColHeightM(), [](const TeamPlayer& p) { return p.height; }),
        P::decimal(t.teamColJumpCm(), [](const TeamPlayer& p) { return p.jump; }),
        P::text(t.teamColBmi(),
            [](const TeamPlayer& p) -> std::optional<QString> {
                const auto bmi = BodyFigures::bmi(p.weight, p.height);
                // The index goes in as formatted text, not as a number, and stays empty when it
                // cannot be worked out from weight and height.
                return bmi ? std::optional(BodyFigures::bmiText(*bmi)) : std::nullopt;
            }),
        P::text(t.teamColCaptain(),
            [&team, &t](const TeamPlayer& p) -> std::optional<QString> {
                // Only the captain gets a word here and the other cells stay empty, unlike the
                // certificate column, which says yes or no for each player.
                return team.isCaptain(p.id) ? std::optional(t.teamYes()) : std::nullopt;
            }),
        P::text(t.teamColCertExpiry(),
            [language](const TeamPlayer& p) { return dateOrNull(p.medCertExpiry, language); }),
        P::text(t.teamColCertAttached(),
            [&t](const TeamPlayer& p) { return hasText(p.medCertB64) ? t.teamYes() : t.commonNo(); }),
        P::text(t.teamColSize(), [](const TeamPlayer& p) { return p.size; }),
        P::text(t.teamColNotes(), [](const TeamPlayer& p) { return p.note; }, 40) };
    writeSheet(book.addSheet(t.teamSheetRoster(), QStringLiteral("Rosa")), header, rosterColumns, players,
        { t.teamSheetTitleTeam(team.teamName) }, std::nullopt);

    // Players with a phone or an e-mail that is more than spaces, still in shirt-number order. If
    // nobody qualifies, the sheet is still made and shows its message under the headings.
    QList<TeamPlayer> reachable;
    std::copy_if(players.begin(), players.end(), std::back_inserter(reachable),
        [](const TeamPlayer& p) { return hasText(p.phone) || hasText(p.email); });
    writeSheet(book.addSheet(t.teamSheetContacts(), QStringLiteral("Contatti")), header,
        std::vector<P> { number, first, last, roles, phone, email }, reachable,
        { t.teamSheetTitleContacts(team.teamName) }, t.teamSheetNoContacts());

    // A team without staff gets no staff sheet at all, so no empty message is needed.
    if (!staff.isEmpty()) {
        using S = Col<StaffMember>;
        const std::vector<S> staffColumns {
            S::text(t.teamColRole(), [&t](const StaffMember& m) { return TeamLabels::staffRoleLabel(t, m.role); }),
            S::text(t.teamColFirstName(), [](const StaffMember& m) { return m.firstName; }),
            S::text(t.teamColLastName(), [](const StaffMember& m) { return m.lastName; }),
            S::text(t.teamColPhone(), [](const StaffMember& m) { return m.phone; }),
            S::text(t.teamColEmail(), [](const StaffMember& m) { return m.email; }, 32),
            S::text(t.teamColBirthDate(),
                [language](const StaffMember& m) { return dateOrNull(m.birthDate, language); }),
            S::text(t.teamColSize(), [](const StaffMember& m) { return m.size; }) };
        writeSheet(book.addSheet(t.teamSheetStaff(), QStringLiteral("Staff")), header, staffColumns, staff,
            { t.teamSheetTitleStaff(team.teamName) }, std::nullopt);
    }
    return book.finish();
}

// Goes through the team's own toJson, the counterpart of the fromJson that readTeamFile uses; a
// change to one of them has to fit the other.
QByteArray TeamExportService::teamFileBytes(const TeamProfile& team)
{
    return json::dump(team.toJson(), 2).toUtf8();
}

TeamProfile TeamExportService::readTeamFile(const QByteArray& bytes)
{
    try {
        // The size is limited here too, as the bytes may come from a caller that did not go
        // through readCapped. The depth limit stops deeply nested input.
        const Json document = json::parseLimited(bytes, JsonLimits { kMaxFileBytes, kMaxDepth });
        if (!document.is_object())
            throw TeamFileError("the file does not hold a team object");
        return TeamProfile::fromJson(document);
    } catch (const TeamFileError&) {
        // Passed on as it is; the next clause would catch it too, because TeamFileError is itself
        // a std::exception.
        throw;
    } catch (const std::exception& error) {
        // A parse failure or a field that fromJson rejects by throwing becomes the one error type
        // callers have to handle, with the reason kept in its text.
        throw TeamFileError(error.what());
    }
}

// An empty file goes on to the parser here, whereas importJson takes it as nothing chosen.
TeamProfile TeamExportService::readTeamFileAt(const QString& path)
{
    return readTeamFile(readCapped(path));
}

FileSaveOutcome TeamExportService::exportExcel(const TeamProfile& team, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::texts();
    // The workbook is an argument and so is complete before the dialog opens: a build that fails
    // throws without the user having been asked for a place.
    return offer(parent, t.teamSaveExcelDialog(), workbookFileName(team), QStringLiteral("Excel (*.xlsx)"),
        workbook(team, t));
}

FileSaveOutcome TeamExportService::exportJson(const TeamProfile& team, QWidget* parent)
{
    return offer(parent, AppLocale::texts().teamSaveJsonDialog(), teamFileName(team), QStringLiteral("JSON (*.json)"),
        teamFileBytes(team));
}

std::optional<TeamProfile> TeamExportService::importJson(QWidget* parent)
{
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw std::runtime_error("no file dialog is available");
    const auto path = dialogs->openFile(parent, AppLocale::texts().teamBackupImportTitle(),
        QStringLiteral("JSON (*.json)"));
    // A dismissed dialog is a normal end and gives nothing, unlike a file that cannot be read,
    // which throws.
    if (!path)
        return std::nullopt;
    const QByteArray bytes = readCapped(*path);
    if (bytes.isEmpty())
        return std::nullopt;
    return readTeamFile(bytes);
}
