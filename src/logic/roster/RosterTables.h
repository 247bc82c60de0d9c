#pragma once

#include "core/DateTime.h"
#include "models/TeamProfile.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;

// The roster as the printed list and the roster card show it: the players by
// shirt number and the staff by role, each as a table of ready cell texts with
// the columns' widths for both outputs. One model serves the PDF and the image,
// so the two never disagree on what a cell says.
class RosterTables {
public:
    struct Column {
        QString header;
        // A flexible column shares what the fixed ones leave (factor > 0); a fixed
        // one has its width in the card's logical pixels and in PDF points.
        qreal flex = 0;
        qreal cardWidth = 0;
        qreal pdfWidth = 0;
        bool centred = false;
        bool bold = false;
        bool cardSmall = false; // a smaller type on the card (contacts)
        bool pdfSmall = false;  // a smaller type in the PDF (the e-mail)
    };
    struct Cell {
        QString text;
        bool bold = false;
        std::optional<QColor> color; // the column's ink when none
    };
    struct Table {
        std::vector<Column> columns;
        std::vector<std::vector<Cell>> rows;
    };

    static constexpr QRgb kInk = 0xFF263238;
    static constexpr QRgb kRed = 0xFFC62828;
    static constexpr QRgb kAmber = 0xFFEF6C00;

    // The text trimmed; an em dash when it is absent or blank.
    static QString txt(const std::optional<QString>& text);
    // The short numeric date of the language; an em dash without a date.
    static QString date(const std::optional<DateTime>& date, const QString& languageCode);
    // Fixed-point with exactly `decimals` places and a point; an em dash without a value.
    static QString num(const std::optional<double>& value, int decimals);

    // Players sorted by shirt number (stable); staff by role rank, then last name
    // in plain character order.
    static QList<TeamPlayer> sortedPlayers(const TeamProfile& team);
    static QList<StaffMember> sortedStaff(const TeamProfile& team);

    static Table players(const TeamProfile& team, const AppLocalizations& texts);
    static Table staff(const TeamProfile& team, const AppLocalizations& texts);

    // The widths of the columns for a total width: fixed ones as given, flexible
    // ones sharing the rest by their factors (never below 0).
    static std::vector<qreal> widths(const std::vector<Column>& columns, qreal total, bool pdf);

    // The heading lines of both outputs.
    static QString teamTitle(const TeamProfile& team, const AppLocalizations& texts);
    static QString counts(const TeamProfile& team, const AppLocalizations& texts);
    // The name in the language's capitals, then "  (" + count + ")".
    static QString sectionLabel(const QString& name, int count, const QString& languageCode);
};
