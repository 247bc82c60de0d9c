#pragma once

#include "models/SheetExercise.h"
#include "models/TrainingSheet.h"
#include "platform/FileDialogs.h"

#include <QByteArray>
#include <QString>
#include <optional>

class AppLocalizations;
class QWidget;

// The printable training sheet: an A4 portrait document with a dark title block
// (type, player, date, minutes), the objective, then each block under its phase
// label with one tile per exercise (name, numbers, equipment, note), and
// "Volley KELM  ·  page/pages" at the foot of every page. Texts come from the
// catalog it is given (the effective language when exporting) and print through the
// document engine's Unicode fonts, so every language shows as typed.
class TrainingSheetPdfService {
public:
    static constexpr qreal kMargin = 56.69;

    // The prefix of the language + the cleaned title (its fallback word when nothing
    // is left) + ".pdf".
    static QString fileName(const TrainingSheet& sheet, const AppLocalizations& texts);
    // The exercise's numbers as the document prints them: "1m 30s  -  3x-  -  20 kg".
    static QString exerciseMeta(const AppLocalizations& texts, const SheetExercise& exercise);
    // The title block's line: type, the player (individual programmes only), the
    // date and the minutes, the parts present joined by `separator`.
    static QString sheetMeta(const AppLocalizations& texts, const TrainingSheet& sheet,
        const std::optional<QString>& playerName, const QString& separator);

    // The document's bytes, or nothing with the reason in `error`.
    static std::optional<QByteArray> generate(const TrainingSheet& sheet, const std::optional<QString>& playerName,
        const AppLocalizations& texts, QString* error = nullptr);

    // Builds the document in the effective language and offers it through the save
    // dialog. A document that failed to build opens no dialog and comes back as
    // failed with its reason; only a written file comes back as saved.
    static FileSaveOutcome exportAndShare(
        const TrainingSheet& sheet, const std::optional<QString>& playerName, QWidget* parent = nullptr);
};
