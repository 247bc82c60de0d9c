#pragma once

#include "models/TeamProfile.h"
#include "platform/FileDialogs.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

class AppLocalizations;
class QWidget;

// A file that is not a readable team file. `what()` says why (for the log); the
// user is told the catalog's single "not a valid roster" text.
class TeamFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One team as files and back: the team workbook (roster, contacts and staff as
// XLSX for further work in a spreadsheet program), the team file (the team's JSON
// form, to move it to another device) and the reader of a team file. Nothing here
// stores a team: the reader hands it to the caller, which merges or replaces.
//
// Every text of the team goes into the workbook as a string cell, so a name such
// as "=HYPERLINK(...)" stays text in the recipient's spreadsheet program.
class TeamExportService {
public:
    // A team file holds certificates as Base64, so it may be large, but not unbounded.
    static constexpr qsizetype kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr int kMaxDepth = 16;

    // The file-name part: "Squadra" for an empty name, otherwise each character
    // outside A-Z, a-z, 0-9 and "_" as "_", runs of "_" made one.
    static QString slug(const QString& teamName);
    static QString workbookFileName(const TeamProfile& team);
    static QString teamFileName(const TeamProfile& team);

    // The encoded workbook in the language of `texts`. Throws WorkbookError.
    static QByteArray workbook(const TeamProfile& team, const AppLocalizations& texts);
    // The team's JSON form indented by two spaces, UTF-8 without a byte-order mark.
    static QByteArray teamFileBytes(const TeamProfile& team);
    // Reads a team file within the size and depth limits. Throws TeamFileError.
    static TeamProfile readTeamFile(const QByteArray& bytes);
    // Reads the file at `path` (refused before reading when over the limit).
    static TeamProfile readTeamFileAt(const QString& path);

    // Build the file in the effective language and offer it in the save dialog.
    // The dialog's outcome (saved, dismissed or failed) goes back to the caller;
    // a file that cannot be built throws.
    static FileSaveOutcome exportExcel(const TeamProfile& team, QWidget* parent = nullptr);
    static FileSaveOutcome exportJson(const TeamProfile& team, QWidget* parent = nullptr);
    // Asks for a team file and reads it: nothing when the dialog was dismissed or
    // the file is empty. Throws TeamFileError for a file that is not a team.
    static std::optional<TeamProfile> importJson(QWidget* parent = nullptr);
};
