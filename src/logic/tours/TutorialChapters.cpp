/*
 * Builds the tutorial's cards from localized texts and fixed figures. Two local helpers fill the
 * two kinds of card: tour takes its colour from the table below by key, while guide is handed its
 * colour by the caller. The same table answers tourColour, so a chapter's card and whatever else
 * asks by that key get the same colour.
 */
#include "logic/tours/TutorialChapters.h"

#include "l10n/AppLocalizations.h"

namespace {

struct TourColour {
    const char* key;
    QRgb colour;
};

constexpr TourColour kTourColours[] = {
    {"squadra", 0xFF00897B},    {"partita", 0xFF1565C0},     {"calendario", 0xFFE8862B},
    {"allenamenti", 0xFFE65100}, {"statistiche", 0xFF6A1B9A}, {"dati", 0xFF455A64},
};

QRgb colourOf(const char* key)
{
    // Dereferenced without a check, so the key must stand in kTourColours; a tour chapter added to
    // the list needs its colour there first.
    return *TutorialChapters::tourColour(QString::fromLatin1(key));
}

// Leaves `guide` unset, which is what makes isTour() true for the card.
TutorialChapter tour(AppIconKind icon, const char* key, QString title, QString summary, int steps)
{
    TutorialChapter chapter;
    chapter.icon = icon;
    chapter.colour = colourOf(key);
    chapter.title = std::move(title);
    chapter.summary = std::move(summary);
    chapter.key = QString::fromLatin1(key);
    chapter.stepCount = steps;
    return chapter;
}

// The key goes into `guide` and `key` stays empty, so isTour() is false; the card shows 4 steps
// for each guide.
TutorialChapter guide(AppIconKind icon, QRgb colour, const char* key, QString title, QString summary)
{
    TutorialChapter chapter;
    chapter.icon = icon;
    chapter.colour = colour;
    chapter.title = std::move(title);
    chapter.summary = std::move(summary);
    chapter.stepCount = 4;
    chapter.guide = QString::fromLatin1(key);
    return chapter;
}

} // namespace

// A linear search through six entries: "dati" matches the last one and gives 0xFF455A64, while
// "Dati" falls through to none.
std::optional<QRgb> TutorialChapters::tourColour(const QString& key)
{
    for (const TourColour& entry : kTourColours) {
        if (key == QLatin1StringView(entry.key))
            return entry.colour;
    }
    return std::nullopt;
}

// The order here is the display order. Keys are fixed words, independent of the language of the
// texts, so a translation changes titles and summaries only.
QList<TutorialChapter> TutorialChapters::all(const AppLocalizations& t)
{
    return {
        tour(AppIconKind::people, "squadra", t.miscTutChapTeamTitle(), t.miscTutChapTeamSummary(), 8),
        tour(AppIconKind::volleyball, "partita", t.miscTutChapMatchTitle(), t.miscTutChapMatchSummary(), 23),
        tour(AppIconKind::calendarMonth, "calendario", t.miscTutChapCalendarTitle(), t.miscTutChapCalendarSummary(), 7),
        tour(AppIconKind::dumbbell, "allenamenti", t.miscTutChapTrainingTitle(), t.miscTutChapTrainingSummary(), 7),
        tour(AppIconKind::trendUp, "statistiche", t.miscTutChapStatsTitle(), t.miscTutChapStatsSummary(), 10),
        tour(AppIconKind::shield, "dati", t.miscTutChapDataTitle(), t.miscTutChapDataSummary(), 9),
        guide(AppIconKind::cloudSync, 0xFF1565C0, "cloud", t.guideCloudTitle(), t.guideCloudSummary()),
        guide(AppIconKind::hub, 0xFF00897B, "online", t.guideOnlineTitle(), t.guideOnlineSummary()),
        guide(AppIconKind::forum, 0xFF455A64, "chat", t.guideChatTitle(), t.guideChatSummary()),
        guide(AppIconKind::notificationsActive, 0xFFE8862B, "notifiche", t.guideNotifTitle(), t.guideNotifSummary()),
        guide(AppIconKind::timeline, 0xFF6A1B9A, "traiettorie", t.guideTrajTitle(), t.guideTrajSummary()),
        guide(AppIconKind::smartDisplay, 0xFFC62828, "video", t.guideVideoTitle(), t.guideVideoSummary()),
        guide(AppIconKind::deleteSweep, 0xFF546E7A, "cestino", t.guideTrashTitle(), t.guideTrashSummary()),
    };
}
