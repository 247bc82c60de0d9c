#pragma once

#include "logic/season/SeasonReport.h"
#include "platform/FileDialogs.h"

#include <QWidget>
#include <memory>
#include <optional>

class LazyRowList;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The season of the active team on one page: wins and losses, how often each
// final result occurred, every match with its result and the training attendance
// of the team and of each player, with the report as a PDF from the top bar. It
// reads the stores each time it opens or is refreshed (F5, or pulling the list
// down past its top with the wheel) and writes nothing. The season is counted and
// its document built on a worker, and only the match rows in and near the view are
// made: a club's years of matches never hold the window.
class SeasonReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit SeasonReportScreen(QWidget* parent = nullptr);

    enum class View { pending, failed, loaded };
    View view() const { return view_; }
    const SeasonReport* report() const { return report_.get(); }
    // The rows of the matches, oldest first; null before a report is shown.
    LazyRowList* matchList() const { return matchList_; }
    bool loading() const { return loading_; }
    QString errorText() const;
    QToolButton* pdfButton() const { return pdf_; }
    bool exporting() const { return exporting_; }

    // A new load; the report on show stays until the new one is there, and
    // `reloaded` tells when it is.
    void reload();
    // Builds the document and offers it for saving; a failure is told in a notice.
    void exportPdf();

    // A pull on the list this long (wheel degrees past the top) refreshes it.
    static constexpr int kPullDegrees = 240;

Q_SIGNALS:
    void reloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loaded(SeasonReportLoaded loaded);
    void present(std::shared_ptr<const SeasonReport> report);
    QWidget* body(const std::shared_ptr<const SeasonReport>& report);
    void exported(const FileSaveOutcome& outcome);

    View view_ = View::pending;
    std::shared_ptr<const SeasonReport> report_;
    LazyRowList* matchList_ = nullptr;
    bool loading_ = false;
    bool loadAgain_ = false;
    bool exporting_ = false;
    int pulled_ = 0;

    QStackedWidget* stack_ = nullptr;
    QLabel* error_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolButton* pdf_ = nullptr;
    QWidget* spinner_ = nullptr;
};
