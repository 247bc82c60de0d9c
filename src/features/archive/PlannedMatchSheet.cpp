/*
 * Builds a bottom sheet that stacks a fixture's title, its date and, if one is found, its place
 * from top to bottom in the sheet's column. One helper makes all the texts, so they share wrapping
 * and plain-text handling. The place is looked up in the calendar through the event id the match
 * carries, by a static function that needs no sheet.
 */
#include "features/archive/PlannedMatchSheet.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/archive/ArchiveList.h"
#include "logic/persistence/ScheduleService.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The colour is pasted into a style sheet, so it has to be in a form Qt style sheets accept, such
// as "#263238".
QLabel* line(const QString& text, int pixelSize, QFont::Weight weight, const QString& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // names and places come from users and shared teams
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

} // namespace

QString PlannedMatchSheet::placeLine(const MatchSummary& match, const QString& whereLabel)
{
    // Without a linked event there is nothing to look up, so the calendar is not loaded at all.
    if (!match.eventId)
        return QString();
    QStringList parts;
    try {
        for (const ScheduleEvent& event : ScheduleService::load()) {
            if (event.id != *match.eventId)
                continue;
            // Blank parts are dropped, so the separator stands only between two real ones: a gym "
            // Hall A " without an address gives "Where: Hall A" for the label "Where".
            for (const std::optional<QString>& part : {event.matchGymName, event.matchGymAddress})
                if (part && !part->trimmed().isEmpty())
                    parts << part->trimmed();
            // The first event with the id settles the search, even if it names no place.
            break;
        }
    } catch (...) {
        // A calendar that cannot be read only costs the place line.
        return QString();
    }
    if (parts.isEmpty())
        return QString();
    return whereLabel + QStringLiteral(": ") + parts.join(QStringLiteral(" \u00B7 "));
}

PlannedMatchSheet::PlannedMatchSheet(const MatchSummary& match, QWidget* parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("planned-match-sheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    column()->setSpacing(4);
    auto* title = line(t.archMatchTitle(match.ourTeamName, match.opponentName), 19, QFont::ExtraBold,
                       QStringLiteral("#263238"), content());
    title->setObjectName(QStringLiteral("planned-title"));
    column()->addWidget(title);
    auto* date = line(ArchiveList::dateText(match.date, t.archDatePattern()), 14, QFont::Normal,
                      QStringLiteral("#607D8B"), content());
    date->setObjectName(QStringLiteral("planned-date"));
    column()->addWidget(date);
    const QString where = placeLine(match, t.archPlannedWhere());
    // Without a place, place_ stays null and the gap above it is left out too, so users of
    // placeLabel() must check for null.
    if (!where.isEmpty()) {
        column()->addSpacing(10);
        place_ = line(where, 14, QFont::DemiBold, QStringLiteral("#263238"), content());
        place_->setObjectName(QStringLiteral("planned-place"));
        column()->addWidget(place_);
    }
    column()->addSpacing(12);
}
