/*
 * Builds a small volleyball club in memory: roster, past matches, coming events, training sheets
 * and an exercise catalog. The overloads without an argument fetch the texts in effect and pass
 * them to the ones that do the building. Fixed ids tie the parts together: matches, events and
 * sheets carry teamId(), and the individual sheet names a roster player. Figures come from two
 * constant tables, while dates are counted from the clock at the time of the call.
 */
#include "logic/demo/DemoData.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"

namespace {

// Seconds in a day, 24 * 60 * 60. Being 64-bit, it widens the day counts it is multiplied with.
constexpr qint64 kDay = 86400;

// One roster row, free of any language: the last name is a mere digit set after a translated first
// name, and the roles are fixed words.
struct DemoPlayer {
    const char* id;
    int number;
    const char* lastName;
    QStringList roles;
    // In metres, with the weight in kilograms, as in RosterAddition::Request.
    double height;
    double weight;
    // Gives the player a medical certificate that runs out soon; see team().
    bool criticalCertificate;
};

// Some of these values are repeated elsewhere and must change together: "demo-p3" is the captain
// and the spotlight player, "demo-p2" owns the individual sheet, and the numbers 1, 4 and 7 return
// on the match players.
const DemoPlayer kPlayers[] = {
    { "demo-p1", 1, "1", { QStringLiteral("Palleggiatore") }, 1.86, 78, false },
    { "demo-p2", 4, "2", { QStringLiteral("Centrale") }, 1.94, 86, true },
    { "demo-p3", 7, "3", { QStringLiteral("Banda") }, 1.88, 80, false },
    { "demo-p4", 9, "4", { QStringLiteral("Opposto") }, 1.91, 84, false },
    { "demo-p5", 12, "5", { QStringLiteral("Libero") }, 1.78, 72, false },
    { "demo-p6", 15, "6", { QStringLiteral("Banda"), QStringLiteral("Opposto") }, 1.87, 79, false },
};

// The recipe for one match. The three counts at the end all become actions of match player 3.
struct DemoMatch {
    int daysAgo;
    // A pointer to the text's getter rather than the text: the table is built once, yet each call
    // gets the name in its own language.
    QString (AppLocalizations::*opponent)() const;
    std::vector<std::pair<int, int>> sets; // user's team first
    int attackPoints;
    int attackErrors;
    int receptions;
};

const std::vector<DemoMatch>& demoMatches()
{
    // Built on first use and shared by later calls. Rows run from oldest to newest, and matches()
    // keeps that order. The row of 35 days ago reads 23-25, 25-19, 21-25, 25-27: one set won,
    // three lost.
    static const std::vector<DemoMatch> table {
        { 42, &AppLocalizations::miscDemoOpp1, { { 25, 20 }, { 25, 22 }, { 25, 18 } }, 8, 2, 4 },
        { 35, &AppLocalizations::miscDemoOpp2, { { 23, 25 }, { 25, 19 }, { 21, 25 }, { 25, 27 } }, 12, 5, 6 },
        { 28, &AppLocalizations::miscDemoOpp3, { { 25, 15 }, { 25, 17 }, { 25, 21 } }, 6, 1, 3 },
        { 21, &AppLocalizations::miscDemoOpp4, { { 25, 23 }, { 26, 24 }, { 22, 25 }, { 25, 20 } }, 15, 4, 7 },
        { 14, &AppLocalizations::miscDemoOpp5, { { 19, 25 }, { 20, 25 }, { 23, 25 } }, 5, 6, 2 },
        { 7, &AppLocalizations::miscDemoOpp6, { { 25, 18 }, { 25, 22 }, { 25, 16 } }, 11, 2, 5 },
        { 2, &AppLocalizations::miscDemoOpp7, { { 25, 21 }, { 23, 25 }, { 25, 19 }, { 15, 12 } }, 9, 3, 6 },
    };
    return table;
}

// Adds the actions of one demo match: each one minute after the previous, spread over
// the sets in turn (1, 2, 3, 1, 2, 3 ...).
class ActionWriter {
public:
    // The match must already have its date and at least one set, because add() counts minutes from
    // the date and divides by the number of sets.
    explicit ActionWriter(Match& match)
        : match_(match)
    {
    }

    void add(qint64 playerId, Skill skill, Evaluation evaluation)
    {
        VolleyballAction a;
        a.playerId = playerId;
        a.skill = skill;
        a.evaluation = evaluation;
        // In a match of three sets the fifth action has k_ at 4: it falls four minutes after the
        // match date and in set 4 % 3 + 1 = 2.
        a.timestamp = match_.date.addSecs(60 * k_);
        a.setId = int(k_ % qint64(match_.sets.size())) + 1;
        match_.addAction(std::move(a));
        ++k_;
    }

private:
    // Held by reference, so the match must outlive the writer and stay where it is.
    Match& match_;
    qint64 k_ = 0;
};

// An exercise with just its name; callers fill in the duration, or sets and repetitions, that it
// needs.
SheetExercise exercise(const QString& name)
{
    SheetExercise e;
    e.name = name;
    return e;
}

} // namespace

TeamProfile DemoData::team()
{
    return team(AppLocale::texts());
}
std::vector<Match> DemoData::matches()
{
    return matches(AppLocale::texts());
}
QList<ScheduleEvent> DemoData::events()
{
    return events(AppLocale::texts());
}
QList<TrainingSheet> DemoData::sheets()
{
    return sheets(AppLocale::texts());
}
QList<ExerciseCatalogItem> DemoData::catalog()
{
    return catalog(AppLocale::texts());
}

TeamPlayer DemoData::spotlightPlayer()
{
    // A copy of a freshly built team, so the player returned is a copy too and belongs to the
    // caller.
    const TeamProfile demo = team();
    for (const TeamPlayer& p : demo.players) {
        if (p.id == QLatin1String("demo-p3"))
            return p;
    }
    // Reached when no player has that id; the table is not empty, so there is a first one.
    return demo.players.first();
}

TeamProfile DemoData::team(const AppLocalizations& t)
{
    TeamProfile team = TeamProfile::make(t.miscDemoTeamName(), {}, teamId());
    team.captainId = QStringLiteral("demo-p3");
    // Counted from the start of the day, so that the expiry date does not shift between calls on
    // one day.
    const DateTime today = Clock::now().startOfDay();
    for (const DemoPlayer& d : kPlayers) {
        TeamPlayer p;
        p.id = QString::fromLatin1(d.id);
        p.firstName = t.miscDemoPlayerFirst();
        p.lastName = QString::fromLatin1(d.lastName);
        p.number = d.number;
        p.roles = d.roles;
        p.height = d.height;
        p.weight = d.weight;
        // 18 * 86400 is 1,555,200 seconds, or 18 days from today. The other players are given no
        // expiry date.
        if (d.criticalCertificate)
            p.medCertExpiry = today.addSecs(18 * kDay);
        team.players.append(p);
    }
    StaffMember coach;
    coach.id = QStringLiteral("demo-s1");
    coach.firstName = t.miscDemoHeadCoach();
    coach.role = QStringLiteral("Allenatore");
    StaffMember fitness;
    fitness.id = QStringLiteral("demo-s2");
    fitness.firstName = t.miscDemoFitnessCoach();
    fitness.role = QStringLiteral("Preparatore atletico");
    team.staff = { coach, fitness };
    return team;
}

std::vector<Match> DemoData::matches(const AppLocalizations& t)
{
    // The current time, not the start of the day: each match takes place at the present hour, some
    // days back.
    const DateTime now = Clock::now();
    std::vector<Match> out;
    qint64 id = 1;
    for (const DemoMatch& d : demoMatches()) {
        Match m;
        m.id = id++;
        m.ourTeamName = t.miscDemoTeamName();
        m.opponentName = (t.*d.opponent)();
        m.date = now.addSecs(-d.daysAgo * kDay);
        m.teamId = teamId();
        m.myTeamIsHome = true;
        // Sets are numbered from 1, as the set ids that ActionWriter computes, and must be in
        // place before the writer is used.
        for (size_t i = 0; i < d.sets.size(); ++i)
            m.sets.push_back(MatchSet { int(i) + 1, d.sets[i].first, d.sets[i].second, std::nullopt });
        // The ids 1 to 3 are those passed to w.add below, unrelated to the roster's "demo-p" ids.
        // The last arguments are the roster's shirt numbers, by which the data hub links match
        // players to the roster.
        m.players = { Player(1, t.miscDemoPlayerN(1), 1), Player(2, t.miscDemoPlayerN(2), 4),
            Player(3, t.miscDemoPlayerN(3), 7) };
        ActionWriter w(m);
        for (int i = 0; i < d.attackPoints; ++i)
            w.add(3, Skill::attack, Evaluation::perfect);
        for (int i = 0; i < d.attackErrors; ++i)
            w.add(3, Skill::attack, Evaluation::error);
        // Alternates from perfect: seven receptions make four perfect and three plus.
        for (int i = 0; i < d.receptions; ++i)
            w.add(3, Skill::reception, i % 2 == 0 ? Evaluation::perfect : Evaluation::plus);
        // These five actions are the same in every match. With them the oldest match has 8 + 2 + 4
        // + 5 = 19 actions, the last one 18 minutes after its date.
        w.add(1, Skill::serve, Evaluation::perfect);
        w.add(1, Skill::serve, Evaluation::minus);
        w.add(2, Skill::block, Evaluation::perfect);
        w.add(2, Skill::attack, Evaluation::plus);
        w.add(2, Skill::attack, Evaluation::error);
        out.push_back(std::move(m));
    }
    return out;
}

QList<ScheduleEvent> DemoData::events(const AppLocalizations& t)
{
    // Events keep their hours as separate texts, so the date itself is the start of a day.
    const DateTime today = Clock::now().startOfDay();
    const auto event = [&](const char* id, EventType type, qint64 daysAhead) {
        ScheduleEvent e;
        e.id = QString::fromLatin1(id);
        e.type = type;
        e.date = today.addSecs(daysAhead * kDay);
        e.teamId = teamId();
        return e;
    };
    ScheduleEvent training = event("demo-e1", EventType::training, 1);
    training.startTime = QStringLiteral("19:00");
    training.endTime = QStringLiteral("21:00");
    training.gymName = t.miscDemoGym();
    // Match and weights events use their own fields for gym or hours, not those of a training.
    ScheduleEvent match = event("demo-e2", EventType::match, 4);
    match.startTime = QStringLiteral("18:30");
    match.opponent = t.miscDemoOpp1();
    match.matchGymName = t.miscDemoGym();
    ScheduleEvent weights = event("demo-e3", EventType::weights, 6);
    weights.weightsStartTime = QStringLiteral("18:00");
    weights.weightsEndTime = QStringLiteral("19:30");
    return { training, match, weights };
}

QList<TrainingSheet> DemoData::sheets(const AppLocalizations& t)
{
    TrainingSheet session;
    session.id = QStringLiteral("demo-sheet-1");
    session.type = SheetType::session;
    session.title = t.miscDemoSheet1Title();
    session.date = Clock::now();
    // Set by hand, not added up from the exercises below.
    session.totalDurationMin = 90;
    session.objective = t.miscDemoSheet1Objective();
    session.teamId = teamId();
    SheetExercise run = exercise(t.miscDemoExRun());
    // Ten minutes. Timed exercises carry a duration, the others sets and repetitions.
    run.durationSec = 600;
    SheetExercise stretch = exercise(t.miscDemoExStretch());
    stretch.sets = 3;
    stretch.reps = 10;
    stretch.rest = 30;
    SheetExercise passPairs = exercise(t.miscDemoExPassPairs());
    passPairs.durationSec = 480;
    passPairs.rest = 60;
    SheetExercise serveReceive = exercise(t.miscDemoExServeReceive());
    serveReceive.sets = 4;
    serveReceive.reps = 8;
    session.blocks = { SheetBlock { QStringLiteral("Riscaldamento"), { run, stretch } },
        SheetBlock { QStringLiteral("Tecnico"), { passPairs, serveReceive } } };

    TrainingSheet weights;
    weights.id = QStringLiteral("demo-sheet-2");
    weights.type = SheetType::individual;
    // The name in the title and the id below must mean the same player: "demo-p2" has "2" as its
    // last name.
    weights.title = t.miscDemoSheet2Title(t.miscDemoPlayerN(2));
    weights.playerId = QStringLiteral("demo-p2");
    weights.teamId = teamId();
    SheetExercise squat = exercise(t.miscDemoExSquat());
    squat.sets = 4;
    squat.reps = 6;
    squat.load = 60.0;
    squat.rest = 120;
    SheetExercise deadlift = exercise(t.miscDemoExDeadlift());
    deadlift.sets = 3;
    deadlift.reps = 8;
    deadlift.load = 50.0;
    weights.blocks = { SheetBlock { QStringLiteral("Pesi"), { squat, deadlift } } };
    return { session, weights };
}

QList<ExerciseCatalogItem> DemoData::catalog(const AppLocalizations& t)
{
    // Fills the fields that all catalog items have; the material is set afterwards where there is
    // one.
    const auto item = [](const char* id, const QString& name, const char* category, const QString& description) {
        ExerciseCatalogItem c;
        c.id = QString::fromLatin1(id);
        c.name = name;
        c.category = QString::fromLatin1(category);
        c.description = description;
        return c;
    };
    // Names come from the same texts as the sheets' exercises, so the two match in any language.
    ExerciseCatalogItem passPairs = item("demo-c1", t.miscDemoExPassPairs(), "Tecnico", t.miscDemoCatPassPairsDesc());
    passPairs.material = t.miscDemoCatPassPairsMaterial();
    ExerciseCatalogItem serveReceive
        = item("demo-c2", t.miscDemoExServeReceive(), "Tecnico", t.miscDemoCatServeReceiveDesc());
    ExerciseCatalogItem squat = item("demo-c3", t.miscDemoExSquat(), "Pesi", t.miscDemoCatSquatDesc());
    squat.material = t.miscDemoCatSquatMaterial();
    return { passPairs, serveReceive, squat };
}
