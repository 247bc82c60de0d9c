#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/TeamProfile.h"

#include <QString>
#include <functional>

class AlertDialog;
class ChoiceSheet;
class QWidget;

// What the roster's "export" and "move or share" menu entries lead to: the export
// sheet (workbook, PDF, image), the move-or-share sheet (team file out, team file
// in) and the import dialog that adds the missing players or replaces the roster.
// Each action works on the team the roster showed when the entry was chosen;
// `store` shows a new team on the roster and stores it, as every roster change.
//
// A notice says "exported" only when a file was written; a dismissed dialog says
// nothing, a failure says what failed, and nothing is stored when an action fails.
class RosterExportMenu {
public:
    using Store = std::function<WriteResult(const TeamProfile&)>;

    static ChoiceSheet* openExportSheet(QWidget* screen, const TeamProfile& team);
    static ChoiceSheet* openBackupSheet(QWidget* screen, const TeamProfile& team, Store store);

    // Runs one action ("export_excel", "export_pdf", "export_image", "export_json",
    // "import_json"); any other key does nothing.
    static void handleIo(QWidget* screen, const QString& action, const TeamProfile& team, const Store& store);

    // The question what to do with a team read from a file.
    static AlertDialog* showImportDialog(
        QWidget* screen, const TeamProfile& current, const TeamProfile& imported, Store store);
};
