/*
 * Keeps the help page's questions as constant tables of pointers to text getters and turns them
 * into sections in the language of the texts it is given. kSections sets the order of the topics
 * and points to one table of entries for each; sections() walks both and calls the getters.
 * Answers that show a stored format come from small functions that hand a sample to the translated
 * text. Searching works on the finished sections and compares lower-case text, so the query must
 * be in lower case too; filtered() sees to that itself.
 */
#include "features/help/FaqContent.h"

#include "l10n/AppLocalizations.h"
#include "logic/video/VideoLinks.h"

#include <iterator>

namespace {

// The samples of the JSON answers: the same in every language, with invented
// people, club and address. They show the stored formats as they are, so keys and
// values stay as the files write them.

QString jsonA1(const AppLocalizations& t)
{
    // The sample is an argument of the translated text, so it is written once, here. In a raw
    // string the line breaks and leading blanks are part of the text, so indenting these lines to
    // match the code would show on the page.
    return t.faqJsonA1(QStringLiteral(R"({
  "nome": "Giulia Ferrante",
  "numero": 8,
  "azioni": [ ... ]
})"));
}

// The cut lists and open values make this a text to read, not one a parser would take. Names in
// angle brackets stand where an id goes; a rich-text view would read them as tags unless they are
// escaped.
QString jsonA3(const AppLocalizations& t)
{
    return t.faqJsonA3(QStringLiteral(R"({
  "version": 8,
  "matches": [ ... ],
  "schedule": [ ... ],
  "teams": [ ... ],
  "activeTeamId": "t1762...",
  "teamProfile": { ... },
  "trainingSheets": [ ... ],
  "exerciseCatalog": [ ... ],
  "notificationSettings": { "events": true, "birthdays": true, "medCerts": true },
  "checklistProgress": { "<idScheda>": { "names": [ ... ], "checked": [0, 1] } },
  "onboarding": { "tourSeen": true, "hintsDismissed": [ ... ] },
  "soundSettings": { "enabled": true, "volume": 0.8, "vibration": true,
                     "startSound": "whistle", "doneSound": "confetti" },
  "trainingSheetsSort": "personalizzato",
  "matchObjectivesDefaults": { "<idSquadra>": [ ... ] },
  "appSettings": { "language": "auto", "scoutingMatrixInput": ..., "scoutingTrajectoryFirst": ... }
})"));
}

// The second set carries notes and the first does not, so both forms of a set can be seen. Long
// lists are cut to dots.
QString jsonA4(const AppLocalizations& t)
{
    return t.faqJsonA4(QStringLiteral(R"({
  "id": null,
  "uid": "3f2b8c1e-9a47-4d5e-b6c0-12ab34cd56ef",
  "teamId": "t1762345678901",
  "myTeamIsHome": true,
  "ourTeamName": "Pallavolo Riva Azzurra",
  "opponentName": "Blu Team",
  "date": "2025-11-14T20:30:00.000",
  "videoUrl": null,
  "sets": [
    { "setNumber": 1, "ourScore": 25, "opponentScore": 20 },
    { "setNumber": 2, "ourScore": 18, "opponentScore": 25,
      "notes": "Calo fisico nel secondo set" }
  ],
  "players": [ ... ],
  "allActions": [ ... ],
  "trackTrajectories": true,
  "liveScouting": true,
  "genericEvents": [
    { "kind": "oppPoint", "timestamp": "...", "setId": 1 }
  ],
  "lineups": [ ... ]
})"));
}

// The second trajectory starts at 0.7 / 0.2, where the first one ends. Keep the two joined when
// changing the numbers.
QString jsonA5(const AppLocalizations& t)
{
    return t.faqJsonA5(QStringLiteral(R"({
  "skill": 0,
  "evaluation": 0,
  "timestamp": "2025-11-14T20:31:05.123",
  "playerId": 1234567890,
  "setId": 1,
  "videoSeconds": 743,
  "trajectory": { "sx": 0.2, "sy": 0.8, "ex": 0.7, "ey": 0.2 },
  "trajectory2": { "sx": 0.7, "sy": 0.2, "ex": 0.1, "ey": 0.9 },
  "serveType": "jumpSpin",
  "zone": 4,
  "rotationIndex": 2
})"));
}

// The numbers fit together: player 40, who goes out, and players 30 and 60, who are covered, are
// in the starting six, while 99 and 70 are not. A change to one list has to keep this.
QString jsonA6(const AppLocalizations& t)
{
    return t.faqJsonA6(QStringLiteral(R"({
  "setId": 1,
  "start": [10, 20, 30, 40, 50, 60],
  "firstServe": true,
  "manualRotation": 0,
  "subs": [
    { "out": 40, "in": 99, "at": 7 }
  ],
  "liberos": [
    { "id": 70, "covers": [30, 60] }
  ]
})"));
}

// The start time repeats the time within the date, 18:00 in both, so change them together.
QString jsonA7(const AppLocalizations& t)
{
    return t.faqJsonA7(QStringLiteral(R"({
  "id": "uuid-stringa",
  "type": "training",
  "date": "2025-11-14T18:00:00.000",
  "startTime": "18:00",
  "endTime": "20:00",
  "gymName": "Palestra Centrale",
  "gymAddress": "Via Roma 1",
  "notes": "Lavoro su ricezione",
  "attendances": [
    { "playerId": "uuid-giocatore", "status": "presente" },
    { "playerId": "uuid-giocatore2", "status": "assente" }
  ]
})"));
}

// Passes two samples, first the team with a player and then a person with a role. Both are
// strings, so swapping them would compile and show each under the other's words.
QString jsonA8(const AppLocalizations& t)
{
    return t.faqJsonA8(QStringLiteral(R"({
  "id": "t1762345678901",
  "teamName": "Pallavolo Riva Azzurra",
  "label": "Pallavolo Riva Azzurra femminile",
  "players": [
    {
      "id": "uuid-stringa",
      "firstName": "Giulia",
      "lastName": "Ferrante",
      "number": 6,
      "roles": ["Banda", "Libero"],
      "weight": 82.5,
      "height": 1.88,
      "jump": 310,
      "email": "giulia.ferrante@example.com",
      "phone": "+39 3XX XXX XXXX",
      "birthDate": "1995-06-15T00:00:00.000",
      "medCertExpiry": "2026-09-15T00:00:00.000",
      "medCertB64": "JVBERi0xLjQK..."
    }
  ],
  "captainId": "uuid-del-capitano"
})"),
                       QStringLiteral(R"({
  "id": "...", "firstName": "Marco", "lastName": "Bellandi",
  "role": "Allenatore", "email": "...", "phone": "..."
})"));
}

QString jsonA9(const AppLocalizations& t)
{
    // The host is asked for at each call, so the sample's link follows the video service set at
    // that moment.
    const QString video = QStringLiteral("https://") + VideoServiceHosts::current().shortLink + QStringLiteral("/...");
    // %1 is the one marker in the sample, and arg() puts the link there before the text receives
    // it. The bar between the two types lists the choices and is not JSON.
    return t.faqJsonA9(QStringLiteral(R"({
  "id": "...",
  "type": "session" | "individual",
  "title": "Seduta del martedì",
  "date": "2026-07-27T00:00:00.000",
  "totalDurationMin": 90,
  "objective": "Ricezione",
  "playerId": "id-giocatore",
  "blocks": [
    {
      "phase": "Riscaldamento",
      "exercises": [
        {
          "name": "Jumping Jacks", "durationSec": 20, "sets": 3,
          "description": "Salta aprendo braccia e gambe",
          "videoUrl": "%1", "catalogId": "..."
        }
      ]
    }
  ]
})")
                           .arg(video));
}

using Getter = QString (AppLocalizations::*)() const;
using Sampled = QString (*)(const AppLocalizations&);

// One question of a topic. Exactly one of `answer` and `sampled` is set, which the macros below
// see to; with both null, sections() would call through a null member pointer.
struct EntryRule {
    Getter question;
    Getter answer;      // null when `sampled` writes the answer
    Sampled sampled;
    // Handed on unchanged to the finished entry; among these tables one entry sets it, number 17
    // of kLive.
    bool picture;
};

// One topic. `entries` points to the first element of a table and carries no length, so `count`
// must be the size of that same table: sections() reads that many entries without a further check.
struct SectionRule {
    // Written as 0xAARRGGBB; the leading FF makes the colour opaque.
    QRgb accent;
    AppIconKind icon;
    Getter title;
    const EntryRule* entries;
    std::size_t count;
};

// Pastes the getter names together: VK_FAQ(Live, 3) becomes faqLiveQ3 and faqLiveA3. A text that
// does not exist is therefore a compile error, not an empty answer.
#define VK_FAQ(P, n) {&AppLocalizations::faq##P##Q##n, &AppLocalizations::faq##P##A##n, nullptr, false}
#define VK_FAQ_PICTURE(P, n) {&AppLocalizations::faq##P##Q##n, &AppLocalizations::faq##P##A##n, nullptr, true}
// The answer getter is left out because it takes the sample as a parameter and so does not fit the
// Getter type; `fn` calls it instead.
#define VK_FAQ_SAMPLED(P, n, fn) {&AppLocalizations::faq##P##Q##n, nullptr, &fn, false}

// Entry n of a topic is the pair faq<Topic>Q<n> / faq<Topic>A<n>, shown in ascending n.
const EntryRule kStart[] = {
    VK_FAQ(Start, 1),
    VK_FAQ(Start, 2),
    VK_FAQ(Start, 3),
    VK_FAQ(Start, 4),
    VK_FAQ(Start, 5),
    VK_FAQ(Start, 6),
    VK_FAQ(Start, 7),
    VK_FAQ(Start, 8),
    VK_FAQ(Start, 9),
    VK_FAQ(Start, 10),
    VK_FAQ(Start, 11),
    VK_FAQ(Start, 12),
};
// The position in the table decides the place on the page, not the number in the macro, so a new
// question goes where it should appear.
const EntryRule kLive[] = {
    VK_FAQ(Live, 1),
    VK_FAQ(Live, 2),
    VK_FAQ(Live, 3),
    VK_FAQ(Live, 4),
    VK_FAQ(Live, 5),
    VK_FAQ(Live, 6),
    VK_FAQ(Live, 7),
    VK_FAQ(Live, 8),
    VK_FAQ(Live, 9),
    VK_FAQ(Live, 10),
    VK_FAQ(Live, 11),
    VK_FAQ(Live, 12),
    VK_FAQ(Live, 13),
    VK_FAQ(Live, 14),
    VK_FAQ(Live, 15),
    VK_FAQ(Live, 16),
    VK_FAQ_PICTURE(Live, 17),
    VK_FAQ(Live, 18),
    VK_FAQ(Live, 19),
    VK_FAQ(Live, 20),
    VK_FAQ(Live, 21),
    VK_FAQ(Live, 22),
};
const EntryRule kStats[] = {
    VK_FAQ(Stats, 1),
    VK_FAQ(Stats, 2),
    VK_FAQ(Stats, 3),
    VK_FAQ(Stats, 4),
    VK_FAQ(Stats, 5),
    VK_FAQ(Stats, 6),
    VK_FAQ(Stats, 7),
    VK_FAQ(Stats, 8),
    VK_FAQ(Stats, 9),
    VK_FAQ(Stats, 10),
    VK_FAQ(Stats, 11),
    VK_FAQ(Stats, 12),
    VK_FAQ(Stats, 13),
    VK_FAQ(Stats, 14),
    VK_FAQ(Stats, 15),
};
const EntryRule kCal[] = {
    VK_FAQ(Cal, 1),
    VK_FAQ(Cal, 2),
    VK_FAQ(Cal, 3),
    VK_FAQ(Cal, 4),
    VK_FAQ(Cal, 5),
    VK_FAQ(Cal, 6),
    VK_FAQ(Cal, 7),
};
const EntryRule kNotif[] = {
    VK_FAQ(Notif, 1),
    VK_FAQ(Notif, 2),
    VK_FAQ(Notif, 3),
    VK_FAQ(Notif, 4),
};
const EntryRule kSeason[] = {
    VK_FAQ(Season, 1),
    VK_FAQ(Season, 2),
    VK_FAQ(Season, 3),
    VK_FAQ(Season, 4),
    VK_FAQ(Season, 5),
};
const EntryRule kSheets[] = {
    VK_FAQ(Sheets, 1),
    VK_FAQ(Sheets, 2),
    VK_FAQ(Sheets, 3),
    VK_FAQ(Sheets, 4),
    VK_FAQ(Sheets, 5),
    VK_FAQ(Sheets, 6),
    VK_FAQ(Sheets, 7),
    VK_FAQ(Sheets, 8),
    VK_FAQ(Sheets, 9),
    VK_FAQ(Sheets, 10),
    VK_FAQ(Sheets, 11),
    VK_FAQ(Sheets, 12),
    VK_FAQ(Sheets, 13),
    VK_FAQ(Sheets, 14),
    VK_FAQ(Sheets, 15),
    VK_FAQ(Sheets, 16),
    VK_FAQ(Sheets, 17),
    VK_FAQ(Sheets, 18),
    VK_FAQ(Sheets, 19),
    VK_FAQ(Sheets, 20),
    VK_FAQ(Sheets, 21),
};
const EntryRule kArchive[] = {
    VK_FAQ(Archive, 1),
    VK_FAQ(Archive, 2),
    VK_FAQ(Archive, 3),
    VK_FAQ(Archive, 4),
    VK_FAQ(Archive, 5),
    VK_FAQ(Archive, 6),
    VK_FAQ(Archive, 7),
    VK_FAQ(Archive, 8),
    VK_FAQ(Archive, 9),
    VK_FAQ(Archive, 10),
};
// Questions 2, 10 and 11 have plain answers; the others show a sample. The macro does not compare
// its number with the function's name, so jsonA5 beside number 4 would compile and put the wrong
// answer under the question.
const EntryRule kJson[] = {
    VK_FAQ_SAMPLED(Json, 1, jsonA1),
    VK_FAQ(Json, 2),
    VK_FAQ_SAMPLED(Json, 3, jsonA3),
    VK_FAQ_SAMPLED(Json, 4, jsonA4),
    VK_FAQ_SAMPLED(Json, 5, jsonA5),
    VK_FAQ_SAMPLED(Json, 6, jsonA6),
    VK_FAQ_SAMPLED(Json, 7, jsonA7),
    VK_FAQ_SAMPLED(Json, 8, jsonA8),
    VK_FAQ_SAMPLED(Json, 9, jsonA9),
    VK_FAQ(Json, 10),
    VK_FAQ(Json, 11),
};
const EntryRule kVideo[] = {
    VK_FAQ(Video, 1),
    VK_FAQ(Video, 2),
    VK_FAQ(Video, 3),
};
const EntryRule kRoster[] = {
    VK_FAQ(Roster, 1),
    VK_FAQ(Roster, 2),
    VK_FAQ(Roster, 3),
    VK_FAQ(Roster, 4),
    VK_FAQ(Roster, 5),
    VK_FAQ(Roster, 6),
    VK_FAQ(Roster, 7),
    VK_FAQ(Roster, 8),
    VK_FAQ(Roster, 9),
    VK_FAQ(Roster, 10),
    VK_FAQ(Roster, 11),
    VK_FAQ(Roster, 12),
    VK_FAQ(Roster, 13),
    VK_FAQ(Roster, 14),
    VK_FAQ(Roster, 15),
    VK_FAQ(Roster, 16),
};
const EntryRule kContacts[] = {
    VK_FAQ(Contacts, 1),
    VK_FAQ(Contacts, 2),
    VK_FAQ(Contacts, 3),
    VK_FAQ(Contacts, 4),
    VK_FAQ(Contacts, 5),
    VK_FAQ(Contacts, 6),
    VK_FAQ(Contacts, 7),
};
const EntryRule kTeams[] = {
    VK_FAQ(Teams, 1),
    VK_FAQ(Teams, 2),
    VK_FAQ(Teams, 3),
    VK_FAQ(Teams, 4),
    VK_FAQ(Teams, 5),
    VK_FAQ(Teams, 6),
    VK_FAQ(Teams, 7),
};
const EntryRule kAccount[] = {
    VK_FAQ(Account, 1),
    VK_FAQ(Account, 2),
    VK_FAQ(Account, 3),
    VK_FAQ(Account, 4),
    VK_FAQ(Account, 5),
    VK_FAQ(Account, 6),
    VK_FAQ(Account, 7),
    VK_FAQ(Account, 8),
    VK_FAQ(Account, 9),
    VK_FAQ(Account, 10),
    VK_FAQ(Account, 11),
    VK_FAQ(Account, 12),
    VK_FAQ(Account, 13),
};
const EntryRule kMyData[] = {
    VK_FAQ(MyData, 1),
    VK_FAQ(MyData, 2),
    VK_FAQ(MyData, 3),
    VK_FAQ(MyData, 4),
    VK_FAQ(MyData, 5),
    VK_FAQ(MyData, 6),
};
const EntryRule kTrash[] = {
    VK_FAQ(Trash, 1),
    VK_FAQ(Trash, 2),
    VK_FAQ(Trash, 3),
    VK_FAQ(Trash, 4),
    VK_FAQ(Trash, 5),
    VK_FAQ(Trash, 6),
    VK_FAQ(Trash, 7),
};

// The topics in the order in which sections() returns them. The counts come from the tables, so
// adding a question needs no change here, but a row must name the same table twice. The last title
// is borrowed from the settings texts, while its questions have texts of their own.
const SectionRule kSections[] = {
    {0xFF009688, AppIconKind::addCircle, &AppLocalizations::faqStartTitle, kStart, std::size(kStart)},
    {0xFF455A64, AppIconKind::volleyball, &AppLocalizations::faqLiveTitle, kLive, std::size(kLive)},
    {0xFFF57C00, AppIconKind::chart, &AppLocalizations::faqStatsTitle, kStats, std::size(kStats)},
    {0xFF388E3C, AppIconKind::calendarMonth, &AppLocalizations::faqCalTitle, kCal, std::size(kCal)},
    {0xFFD81B60, AppIconKind::notificationsActive, &AppLocalizations::faqNotifTitle, kNotif, std::size(kNotif)},
    {0xFFFF8F00, AppIconKind::chart, &AppLocalizations::faqSeasonTitle, kSeason, std::size(kSeason)},
    {0xFFFF7043, AppIconKind::dumbbell, &AppLocalizations::faqSheetsTitle, kSheets, std::size(kSheets)},
    {0xFF3F51B5, AppIconKind::archiveBox, &AppLocalizations::faqArchiveTitle, kArchive, std::size(kArchive)},
    {0xFF5E35B1, AppIconKind::dataObject, &AppLocalizations::faqJsonTitle, kJson, std::size(kJson)},
    {0xFFD32F2F, AppIconKind::playCircle, &AppLocalizations::faqVideoTitle, kVideo, std::size(kVideo)},
    {0xFF546E7A, AppIconKind::group, &AppLocalizations::faqRosterTitle, kRoster, std::size(kRoster)},
    {0xFF0097A7, AppIconKind::contactPage, &AppLocalizations::faqContactsTitle, kContacts, std::size(kContacts)},
    {0xFFF4511E, AppIconKind::people, &AppLocalizations::faqTeamsTitle, kTeams, std::size(kTeams)},
    {0xFF0288D1, AppIconKind::cloudSync, &AppLocalizations::faqAccountTitle, kAccount, std::size(kAccount)},
    {0xFF00796B, AppIconKind::manageSearch, &AppLocalizations::faqMyDataTitle, kMyData, std::size(kMyData)},
    {0xFF607D8B, AppIconKind::bin, &AppLocalizations::settingsTrashTitle, kTrash, std::size(kTrash)},
};

#undef VK_FAQ
#undef VK_FAQ_PICTURE
#undef VK_FAQ_SAMPLED

} // namespace

// Makes the sections anew at each call. They hold finished strings, so after a change of language
// the caller has to ask again with the new texts.
std::vector<FaqSection> FaqContent::sections(const AppLocalizations& texts)
{
    std::vector<FaqSection> sections;
    sections.reserve(std::size(kSections));
    for (const SectionRule& rule : kSections) {
        FaqSection section;
        section.accent = rule.accent;
        section.icon = rule.icon;
        // The getter is called on `texts` through a member pointer. The first parentheses are
        // needed, because a call binds tighter than .* does.
        section.title = (texts.*rule.title)();
        section.entries.reserve(rule.count);
        for (std::size_t i = 0; i < rule.count; ++i) {
            const EntryRule& entry = rule.entries[i];
            // `sampled` is tested first, since `answer` is null for those entries and must not be
            // called.
            section.entries.push_back({(texts.*entry.question)(),
                                       entry.sampled ? entry.sampled(texts) : (texts.*entry.answer)(),
                                       entry.picture});
        }
        // Moved so that the long answers are not copied; the next turn starts with a new section.
        sections.push_back(std::move(section));
    }
    return sections;
}

// Lowers both texts once, so an object that is kept can answer many queries without doing it
// again. QString::toLower() does not depend on the system's language, so texts and query are
// lowered alike.
FaqSearchText::FaqSearchText(const FaqEntry& entry)
    : question(entry.question.toLower())
    , answer(entry.answer.toLower())
{
}

// A plain search for the query as one piece, in the question or the answer. "Set" would not be
// found, because the stored texts have no capitals; "set" would. Two words must stand next to each
// other as typed, and an empty query matches.
bool FaqSearchText::matches(const QString& lowerQuery) const
{
    return question.contains(lowerQuery) || answer.contains(lowerQuery);
}

// Lowers the entry's texts at each call. To test the same entry against many queries, keep a
// FaqSearchText instead.
bool FaqContent::matches(const FaqEntry& entry, const QString& lowerQuery)
{
    return FaqSearchText(entry).matches(lowerQuery);
}

// Returns positions in section.entries, counted from 0 and ascending, not the entries themselves.
// If the first and third questions match, the result is {0, 2}; without a match it is empty. The
// positions hold as long as the section is not changed.
std::vector<int> FaqContent::filtered(const FaqSection& section, const QString& query)
{
    std::vector<int> shown;
    const QString lower = query.toLower();
    // An empty query keeps all entries, and testing it first spares lowering their texts.
    for (int i = 0; i < int(section.entries.size()); ++i)
        if (lower.isEmpty() || matches(section.entries[std::size_t(i)], lower))
            shown.push_back(i);
    return shown;
}
