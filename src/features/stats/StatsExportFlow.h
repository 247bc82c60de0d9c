#pragma once

#include "features/stats/StatsExportIcons.h"
#include "widgets/ChoiceSheet.h"
#include "logic/exports/StatsExportSource.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class StatsImagePreview;
class StatsTableScreen;

// What the export button of a statistics table leads to: the choice of format
// (workbook, PDF, image), the questions of an image (which scope, with or without
// the analysis panel), the image preview and the statistics PDF. It reads the
// screen's match and options at the moment the user asks, and stores nothing.
class StatsExportFlow : public QObject {
    Q_OBJECT
public:
    // The workbook export, when the application has one: the format sheet offers
    // the workbook entry only then.
    using WorkbookExport = std::function<void(StatsTableScreen& screen)>;
    static void setWorkbookExport(WorkbookExport exporter);
    static bool hasWorkbookExport();

    explicit StatsExportFlow(StatsTableScreen* screen);

    // A snapshot of what the screen shows.
    StatsExportSource source() const;

    // The format sheet.
    void openSelector();
    // The image's questions, or the whole match with the panel at once when no set
    // has actions.
    void startImageExport();
    // The question "table only or with the analysis" for a scope.
    void askExtras(std::optional<int> set);
    StatsImagePreview* openImage(std::optional<int> set, bool withExtras);
    // Builds the statistics PDF behind a progress dialog and saves it.
    void exportPdf();

    // The sheet on screen, if any; the progress dialog while the PDF is built.
    ChoiceSheet* sheet() const { return sheet_; }
    QDialog* progressDialog() const { return progress_ && progress_->isVisible() ? progress_.data() : nullptr; }

private:
    void openSheet(ChoiceSheet* sheet);

    QPointer<StatsTableScreen> screen_;
    QPointer<ChoiceSheet> sheet_;
    QPointer<QDialog> progress_;
};
