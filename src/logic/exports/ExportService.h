#pragma once

#include "logic/exports/XlsxBook.h"
#include "models/Match.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

class AppLocalizations;
class QWidget;

// The statistics of one match as an XLSX workbook: a statistics sheet (meta rows,
// one row of counts and ratios per player, a team total) and, when the match has
// sets, a sheet of set scores.
//
// Every text that comes from the match (team and player names, notes, the video
// link) is written as a plain string cell: never a formula, a hyperlink or a
// detected number, so a name such as "=HYPERLINK(...)" stays inert in the
// recipient's spreadsheet program.
class ExportService {
public:
    // A file-name part: trimmed, each run of characters outside A-Z, a-z and 0-9
    // becomes one "_", leading and trailing "_" removed; empty gives the fallback.
    static QString san(const QString& text, const QString& fallback = QStringLiteral("Squadra"));

    // "Stats_" + team + "_vs_" + opponent + ".xlsx", both cleaned by san.
    static QString workbookFileName(const Match& match);

    // The encoded workbook in the language of `texts`. Throws WorkbookError.
    static QByteArray matchWorkbook(const Match& match, const AppLocalizations& texts);

    // Builds the workbook in the effective language and offers it in the save-file
    // dialog under `customFileName` or workbookFileName. True when a file was
    // written, false when the user dismissed the dialog. Throws WorkbookError when
    // the workbook cannot be built or the file cannot be written.
    static bool exportMatchToExcel(const Match& match, const std::optional<QString>& customFileName = std::nullopt,
                                   QWidget* parent = nullptr);

    // The video link as it may leave this device: web links only, so a local file
    // path (which names the user's folders) never travels in a shared file.
    static std::optional<QString> shareableVideoLink(const std::optional<QString>& link);
};
