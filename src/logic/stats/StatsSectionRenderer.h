#pragma once

#include "logic/stats/StatsEngine.h"
#include "logic/stats/StatsTableColumns.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class AppLocalizations;
class QPainter;

// Draws one section of the statistics table (a set, or the whole match) on any
// painter: the column header, the title row with the score chip and notes, one row
// per player, the team row and the divider. The screen wraps it in a scrolling view
// that pins the header; the image and PDF exports paint it as it is.
//
// Three column sets share one vertical geometry, so a frozen name column drawn
// beside the data lines up row for row:
// - full: the name column and the data columns (1229 wide);
// - dataOnly: the data columns only (1109 wide);
// - nameOnly: the frozen name column of the narrow screen (a person icon header,
//   the section label, the names, "TOT", the divider), as wide as laid out.
class StatsSectionRenderer {
public:
    enum class Columns { full, dataOnly, nameOnly };

    static constexpr qreal kHeaderHeight = 34;
    static constexpr qreal kTitleHeight = 46;
    static constexpr qreal kNotesHeight = 22;
    static constexpr qreal kRowHeight = 36;
    static constexpr qreal kDividerHeight = 24;
    static constexpr qreal kFrozenWidthAtStart = 112;
    static constexpr qreal kFrozenWidthScrolled = 54;

    struct Options {
        Columns columns = Columns::full;
        // Title of the title row (full columns); by default the numbered set label or
        // the whole-match label, in upper case.
        std::optional<QString> title;
        // Shirt number that gets the captain badge; none when unknown.
        std::optional<int> captainNumber;
        // nameOnly: full names, badge and labels while the data sits at its start;
        // initials, "S2" and "TOT" once it was scrolled sideways.
        bool nameAtStart = true;
        QString fontFamily = QStringLiteral("Roboto");
    };

    // The cell of a player's rating count.
    struct CountCell {
        int playerIndex = 0;
        Skill skill = Skill::serve;
        Evaluation rating = Evaluation::perfect;
        bool operator==(const CountCell&) const = default;
    };

    StatsSectionRenderer(StatsSectionFigures figures, const AppLocalizations& texts, Options options);

    // Lays the section out and returns its size. Full and data-only sections have
    // their fixed table width whatever the width given; the name column takes it.
    QSizeF layout(qreal width);
    QSizeF size() const { return size_; }

    // Height of the title block: 46, or 68 when the set has notes.
    qreal titleBlockHeight() const;
    static qreal heightFor(int playerCount, bool withNotes);

    // The whole section with its top-left corner at the painter's origin.
    void paint(QPainter& painter) const;
    // The column header alone (kHeaderHeight high), for a view that pins it.
    void paintHeader(QPainter& painter) const;
    // Everything below the header, at its place in the section.
    void paintBody(QPainter& painter) const;

    std::optional<CountCell> countCellAt(const QPointF& point) const;
    QRectF countCellRect(const CountCell& cell) const;
    // The player whose name cell holds the point (the whole row of the name column).
    std::optional<int> nameCellAt(const QPointF& point) const;
    QRectF playerRowRect(int playerIndex) const;

    const StatsSectionFigures& figures() const { return figures_; }
    const Options& options() const { return options_; }
    // The title row's title, or the frozen column's label.
    QString label() const;

private:
    struct PlacedColumn {
        StatsColumn column;
        qreal x = 0;
    };

    QFont font(qreal pixelSize, int weight, bool italic = false) const;
    QString upper(const QString& text) const;
    qreal rowsTop() const { return kHeaderHeight + titleBlockHeight(); }
    qreal teamRowTop() const { return rowsTop() + kRowHeight * qreal(figures_.players.size()); }
    bool hasNameColumn() const { return options_.columns == Columns::full; }

    void paintNameOnlyHeader(QPainter& painter) const;
    void paintTitleBlock(QPainter& painter) const;
    void paintFrozenLabel(QPainter& painter) const;
    void paintPlayerRow(QPainter& painter, int index) const;
    void paintTeamRow(QPainter& painter) const;
    void paintDivider(QPainter& painter) const;
    void paintNameCell(QPainter& painter, const QRectF& cell, const PlayerStatsLine& line) const;
    void paintFrozenNameCell(QPainter& painter, const QRectF& cell, const PlayerStatsLine& line) const;
    void paintCell(QPainter& painter, const QRectF& cell, const StatsColumn& column, const QString& text, double ratio,
        bool playerRow) const;
    bool isCaptain(const PlayerStatsLine& line) const;

    StatsSectionFigures figures_;
    const AppLocalizations& texts_;
    Options options_;
    std::vector<PlacedColumn> columns_;
    QSizeF size_;
};

// The captain's mark painted in a box: an amber circle with a white border of 9 %
// of its size and a "C" at 66 % of its size.
void paintCaptainMark(QPainter& painter, const QRectF& box, const QString& fontFamily);
