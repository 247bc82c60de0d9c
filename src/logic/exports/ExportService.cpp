/*
 * Builds one match's workbook in memory and hands the finished bytes to the save dialog.
 * matchWorkbook opens the book, creates one set of cell formats that both sheets share, lets a
 * writer function fill each sheet and calls finish last, so the sheets must be complete by then.
 * Each writer function sends its cells through a SheetWriter, which also tracks text lengths for
 * column fitting. exportMatchToExcel builds the bytes before it looks for a dialog, so a failed
 * build surfaces before the user is asked for a file name.
 */
#include "logic/exports/ExportService.h"

#include "l10n/AppLocale.h"
#include "models/MatchScore.h"
#include "logic/stats/StatsFormat.h"
#include "logic/stats/StatsTableColumns.h"
#include "l10n/TeamLabels.h"
#include "platform/FileDialogs.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <map>
#include <xlsxwriter.h>

namespace {

// Widest column the spreadsheet format allows.
constexpr double kMaxColumnWidth = 255;

// Cell formats created once per book and reused by both sheets. The workbook owns them, so a
// Styles object works only with the book it was built from and must not be used after that book is
// gone.
struct Styles {
    lxw_format* title = nullptr;
    lxw_format* metaLabel = nullptr;
    lxw_format* metaValue = nullptr;
    lxw_format* section = nullptr;
    lxw_format* header = nullptr;
    lxw_format* total = nullptr;

    explicit Styles(XlsxBook& book)
    {
        title = filled(book, 0x263238, 0xFFFFFF);
        format_set_font_size(title, 12);
        metaLabel = book.addFormat();
        format_set_font_color(metaLabel, 0x546E7A);
        format_set_bold(metaLabel);
        metaValue = book.addFormat();
        format_set_font_color(metaValue, 0x263238);
        section = filled(book, 0x37474F, 0xFFFFFF);
        header = filled(book, 0x263238, 0xFFFFFF);
        format_set_align(header, LXW_ALIGN_CENTER);
        total = filled(book, 0xECEFF1, 0x263238);
        format_set_align(total, LXW_ALIGN_CENTER);
    }

    // Solid pattern plus bold text. The pattern has to be set for the background colour to show as
    // a plain fill.
    static lxw_format* filled(XlsxBook& book, lxw_color_t fill, lxw_color_t font)
    {
        lxw_format* f = book.addFormat();
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, fill);
        format_set_font_color(f, font);
        format_set_bold(f);
        return f;
    }
};

// One sheet being written: the widest text per column is remembered for the
// columns that are fitted.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet) : sheet_(sheet) { }

    void text(int row, int col, const QString& value, lxw_format* format = nullptr)
    {
        // The width comes from the text the sheet reports as written, not from the value passed
        // in, so the two may differ without upsetting the fit.
        const QString written = sheet_.text(row, col, value, format);
        widest_[col] = std::max(widest_[col], written.size());
    }

    void number(int row, int col, int value, lxw_format* format = nullptr)
    {
        sheet_.number(row, col, double(value), format);
        widest_[col] = std::max(widest_[col], QString::number(value).size());
    }

    // Call it after the column's last cell, since later text no longer counts. Width is the
    // longest text times 1.1 plus 2: 20 characters give 24, and from 230 characters on the result
    // stays at the 255 limit. A column without text gets 2.
    void fit(int col)
    {
        sheet_.columnWidth(col, std::min(kMaxColumnWidth, double(widest_[col]) * 1.1 + 2));
    }

private:
    XlsxSheet sheet_;
    std::map<int, qsizetype> widest_;
};

// Our score comes first in each pair and two spaces part the sets, as in "25-20  23-25".
QString setScoresText(const MatchScore& score)
{
    QStringList scores;
    for (const SetResult& result : score.sets)
        scores << QString::number(result.set.ourScore) + u'-' + QString::number(result.set.opponentScore);
    return scores.join(QStringLiteral("  "));
}

// The whole-number value of a count column for one player, or nothing for the
// ratio columns.
std::optional<int> playerCount(const StatsColumn& column, const Player& player)
{
    // A rating column must carry both a skill and a rating, a skill total only a skill; both are
    // dereferenced unchecked. Points need neither.
    switch (column.kind) {
    case StatsColumnKind::rating:
        return player.count(*column.skill, *column.rating);
    case StatsColumnKind::skillTotal:
        return player.total(*column.skill);
    case StatsColumnKind::points:
        return player.points();
    default:
        return std::nullopt;
    }
}

// Expects a column with a skill. A player without actions in that skill gets "-", which keeps "no
// data" apart from a real 0 percent. Any kind other than efficiency is shown as efficacy, so count
// columns must be sorted out by playerCount first.
QString playerRatio(const StatsColumn& column, const Player& player)
{
    if (player.total(*column.skill) == 0)
        return QStringLiteral("-");
    const double ratio = column.kind == StatsColumnKind::efficiency ? player.efficiency(*column.skill)
                                                                   : player.efficacy(*column.skill);
    return StatsFormat::percentText(ratio);
}

// Separators are dropped here because they hold no value: playerCount would return nothing for
// one, and playerRatio would then read a skill from it.
std::vector<StatsColumn> workbookColumns()
{
    std::vector<StatsColumn> out;
    for (const StatsColumn& column : StatsTableColumns::dataColumns()) {
        if (column.kind != StatsColumnKind::separator)
            out.push_back(column);
    }
    return out;
}

// The row counter runs through the whole sheet, so optional meta rows push the table down. With
// neither sets nor a web video link, the match and date take rows 1 and 2, row 3 stays blank, the
// section title is on row 4, the headers on row 5 and the first player on row 6.
void writeStatsSheet(lxw_worksheet* ws, const Styles& st, const Match& match, const AppLocalizations& t)
{
    SheetWriter sheet(ws);
    int row = 0;
    sheet.text(row++, 0, t.statsXlsTitle(), st.title);
    auto meta = [&](const QString& label, const QString& value) {
        sheet.text(row, 0, label, st.metaLabel);
        sheet.text(row, 1, value, st.metaValue);
        ++row;
    };
    meta(t.statsXlsMatch(), match.ourTeamName + QStringLiteral("  vs  ") + match.opponentName);
    // Hour and minute are padded to two digits, so 9:05 reads "09:05".
    meta(t.statsXlsDate(), TeamLabels::teamDateText(match.date) + QStringLiteral("  ")
                               + QStringLiteral("%1:%2").arg(match.date.hour(), 2, 10, QLatin1Char('0'))
                                     .arg(match.date.minute(), 2, 10, QLatin1Char('0')));
    if (!match.sets.empty()) {
        const MatchScore score = MatchScore::of(match);
        meta(t.statsXlsResult(), t.statsXlsResultValue(score.firstWon, score.secondWon, setScoresText(score)));
    }
    if (const auto video = ExportService::shareableVideoLink(match.videoUrl))
        meta(QStringLiteral("Video"), *video);
    ++row;
    sheet.text(row++, 0, t.statsXlsPlayersSection(), st.section);

    // Headers, player rows and totals all walk this one list. Entry i belongs in sheet column i +
    // 1, because column 0 holds the player names.
    const std::vector<StatsColumn> columns = workbookColumns();
    sheet.text(row, 0, StatsTableColumns::headerText(StatsTableColumns::nameColumn(), t), st.header);
    for (size_t i = 0; i < columns.size(); ++i)
        sheet.text(row, int(i) + 1, StatsTableColumns::headerText(columns[i], t), st.header);
    ++row;

    // Summed in 64 bits so that many large counts cannot overflow an int; the total is clamped to
    // INT_MAX when written.
    std::vector<long long> sums(columns.size(), 0);
    for (const Player& player : match.players) {
        sheet.text(row, 0, QString::number(player.number) + u' ' + player.name);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (const auto count = playerCount(columns[i], player)) {
                sheet.number(row, int(i) + 1, *count);
                sums[i] += *count;
            } else {
                // Ratios are written as text and never added to sums, since adding up percentages
                // would give no team ratio.
                sheet.text(row, int(i) + 1, playerRatio(columns[i], player));
            }
        }
        ++row;
    }
    sheet.text(row, 0, t.statsXlsTeamTotal(), st.total);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Ratio columns still have a sum of 0 here, so this test leaves their total blank, along
        // with count columns that add up to zero.
        if (sums[i] > 0)
            sheet.number(row, int(i) + 1, int(std::min<long long>(sums[i], INT_MAX)), st.total);
    }
    sheet.fit(0);
}

// Row 0 is the title, row 1 the headers, then one row per set and the sets won directly below. The
// notes column exists only when at least one set has a non-empty note; sets without one then get
// an empty text.
void writeSetsSheet(lxw_worksheet* ws, const Styles& st, const Match& match, const AppLocalizations& t)
{
    SheetWriter sheet(ws);
    const bool withNotes = std::any_of(match.sets.begin(), match.sets.end(),
                                       [](const MatchSet& s) { return s.notes && !s.notes->isEmpty(); });
    sheet.text(0, 0, t.statsXlsSheetSets(), st.title);
    sheet.text(1, 0, t.statsXlsSetHeader(), st.header);
    sheet.text(1, 1, match.ourTeamName, st.header);
    sheet.text(1, 2, match.opponentName, st.header);
    if (withNotes)
        sheet.text(1, 3, t.statsXlsNotes(), st.header);
    int row = 2;
    const MatchScore score = MatchScore::of(match);
    for (const SetResult& result : score.sets) {
        const MatchSet& set = result.set;
        sheet.text(row, 0, t.statsSetN(set.setNumber));
        sheet.number(row, 1, set.ourScore);
        sheet.number(row, 2, set.opponentScore);
        if (withNotes)
            sheet.text(row, 3, set.notes.value_or(QString()));
        ++row;
    }
    sheet.text(row, 0, t.statsXlsSetsWon(), st.total);
    sheet.number(row, 1, score.firstWon, st.total);
    sheet.number(row, 2, score.secondWon, st.total);
    // Fitting comes last, when every cell has been measured, and covers column 3 only if notes
    // were written.
    for (int col = 0; col < (withNotes ? 4 : 3); ++col)
        sheet.fit(col);
}

} // namespace

// "_" is itself outside the kept characters, so existing underscores merge into the runs: " A.S.
// Volley! " becomes "A_S_Volley". A name with no Latin letters or digits shrinks to nothing and
// gives the fallback, which is returned as passed.
QString ExportService::san(const QString& text, const QString& fallback)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9]+"));
    QString out = text.trimmed();
    out.replace(outside, QStringLiteral("_"));
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    while (out.endsWith(u'_'))
        out.chop(1);
    return out.isEmpty() ? fallback : out;
}

QString ExportService::workbookFileName(const Match& match)
{
    return QStringLiteral("Stats_") + san(match.ourTeamName) + QStringLiteral("_vs_") + san(match.opponentName)
        + QStringLiteral(".xlsx");
}

// The prefix test is case-sensitive, and an accepted link is returned unchanged.
std::optional<QString> ExportService::shareableVideoLink(const std::optional<QString>& link)
{
    if (link && (link->startsWith(QLatin1String("https://")) || link->startsWith(QLatin1String("http://"))))
        return link;
    return std::nullopt;
}

QByteArray ExportService::matchWorkbook(const Match& match, const AppLocalizations& texts)
{
    XlsxBook book;
    const Styles styles(book);
    writeStatsSheet(book.addSheet(texts.statsXlsSheetStats(), QStringLiteral("Stats")), styles, match, texts);
    // A match without sets gets a workbook with the statistics sheet alone.
    if (!match.sets.empty())
        writeSetsSheet(book.addSheet(texts.statsXlsSheetSets(), QStringLiteral("Sets")), styles, match, texts);
    return book.finish();
}

bool ExportService::exportMatchToExcel(const Match& match, const std::optional<QString>& customFileName, QWidget* parent)
{
    const AppLocalizations& texts = AppLocale::texts();
    const QByteArray bytes = matchWorkbook(match, texts);
    if (bytes.isEmpty())
        return false;
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw WorkbookError("no file dialog is available");
    const FileSaveOutcome outcome = dialogs->saveFile(parent, texts.statsXlsSaveTitle(),
                                                      customFileName.value_or(workbookFileName(match)),
                                                      QStringLiteral("Excel (*.xlsx)"), bytes);
    // A failed write throws, so the return value below only has to tell a saved file from a
    // dismissed dialog.
    if (outcome.status == FileSaveOutcome::Status::failed)
        throw WorkbookError("the file could not be written");
    return outcome.saved();
}
