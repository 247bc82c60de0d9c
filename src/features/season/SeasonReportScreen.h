#pragma once

#include "logic/season/SeasonReport.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The season of the active team on one page: wins and losses, how often each
// final result occurred, every match with its result and the training attendance
// of the team and of each player, with the report as a PDF from the top bar. It
// reads the stores each time it opens or is refreshed (F5, or pulling the list
// down past its top with the wheel) and writes nothing.
class SeasonReportScreen : public QWidget {
    Q_OBJECT
public:
    // Reads the report; nothing, with the reason, when it could not be read.
    using Loader = std::function<std::optional<SeasonReport>(QString* error)>;

    explicit SeasonReportScreen(QWidget* parent = nullptr);
    SeasonReportScreen(Loader loader, QWidget* parent);

    enum class View { pending, failed, loaded };
    View view() const { return view_; }
    const std::optional<SeasonReport>& report() const { return report_; }
    QString errorText() const;
    QToolButton* pdfButton() const { return pdf_; }
    bool exporting() const { return exporting_; }

    // A new load; the report on show stays until the new one is there.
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
    void present(const SeasonReport& report);
    QWidget* body(const SeasonReport& report);

    Loader loader_;
    View view_ = View::pending;
    std::optional<SeasonReport> report_;
    bool exporting_ = false;
    int pulled_ = 0;

    QStackedWidget* stack_ = nullptr;
    QLabel* error_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolButton* pdf_ = nullptr;
    QWidget* spinner_ = nullptr;
};
