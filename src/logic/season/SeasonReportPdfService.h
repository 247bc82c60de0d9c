#pragma once

#include "logic/season/SeasonReport.h"
#include "platform/FileDialogs.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class AppLocalizations;
class QObject;
class QWidget;

// The season report as a printable A4 document: header, season numbers, result
// chips, the match table and the attendance, with "Volley KELM  ·  p/n" on every
// page. Texts come from the catalog it is given (the effective language when
// exporting), never from a screen.
class SeasonReportPdfService {
public:
    // The document's bytes, or nothing with the reason in `error`.
    static std::optional<QByteArray> generate(const SeasonReport& report, const AppLocalizations& texts,
        const QDate& today, QString* error = nullptr);

    // "VolleyKELM_Report_" + cleaned team name + "_" + season + ".pdf".
    static QString fileName(const SeasonReport& report, const QDate& today);

    // Builds the document in the effective language and offers it through the
    // save dialog. A document that failed to build opens no dialog and comes back
    // as failed with its reason; a dismissed dialog writes nothing.
    static FileSaveOutcome exportAndShare(QWidget* parent, const SeasonReport& report);
    // As exportAndShare, with the document built on a worker thread so the window
    // keeps answering; the dialog opens and `done` is called on the thread of
    // `context` (the screen that is `parent`) once it is built, never after `context`
    // is destroyed.
    static void exportInBackground(QObject* context, QWidget* parent, SeasonReport report,
        std::function<void(FileSaveOutcome)> done);
};
