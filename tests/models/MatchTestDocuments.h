#pragma once

// Match documents shared by the model tests, in the compact form the writer
// produces (so a read followed by a write must give them back byte for byte).

#include "models/Match.h"
#include "models/MatchTextWriter.h"

#include <string>

// Every key of every record, unknown keys at the top and in an action, a raw
// action, microseconds in a timestamp, a UTC timestamp, a non-ASCII name.
inline constexpr const char* kFullMatchDocument =
    R"({"appVersion":"1.8.3","customBlob":{"a":[1,2.5,null,"x"],"b":{"deep":true}},)"
    R"("id":42,"uid":"3f2b8c1e-9a4d-4e7f-8b2a-1c3d5e7f9a0b","ourTeamName":"Volley Zoë","opponentName":"Team B",)"
    R"("date":"2025-11-14T20:30:00.000",)"
    R"("players":[)"
    R"({"id":1731612665123456,"name":"Anna Rossi","number":7,"actions":[)"
    R"({"note":"x","skill":0,"evaluation":0,"timestamp":"2025-11-14T20:31:05.123","playerId":1731612665123456,"setId":1,)"
    R"("videoSeconds":65,"trajectory":{"sx":0.25,"sy":0.9,"ex":0.5,"ey":0.125},"netTouch":true,"serveType":"jumpSpin",)"
    R"("zone":1,"rotationIndex":0},)"
    R"({"skill":2,"evaluation":1,"timestamp":"2025-11-14T20:33:00.000456","playerId":1731612665123456,"setId":1,)"
    R"("trajectory":{"sx":0.1,"sy":0.2,"ex":0.3,"ey":0.4},"trajectory2":{"sx":0.3,"sy":0.4,"ex":0.0,"ey":1.0}},)"
    R"({"skill":4,"evaluation":0,"timestamp":"not read","playerId":"?"}],"roles":["Banda"]},)"
    R"({"id":202,"name":"Chiara Bianchi","number":12,"actions":[)"
    R"({"skill":1,"evaluation":2,"timestamp":"2025-11-14T20:32:10.500","playerId":202,"setId":1,"zone":6,"rotationIndex":5},)"
    R"({"skill":3,"evaluation":0,"timestamp":"2025-11-14T20:00:00.000Z","playerId":202,"setId":2}],)"
    R"("roles":["Centrale","Palleggiatore"]},)"
    R"({"id":303,"name":"Libera","number":1,"actions":[],"roles":["Libero"]}],)"
    R"("sets":[{"setNumber":1,"ourScore":25,"opponentScore":23,"notes":"Buon avvio"},)"
    R"({"setNumber":2,"ourScore":0,"opponentScore":0}],)"
    R"("allActions":[)"
    R"({"note":"x","skill":0,"evaluation":0,"timestamp":"2025-11-14T20:31:05.123","playerId":1731612665123456,"setId":1,)"
    R"("videoSeconds":65,"trajectory":{"sx":0.25,"sy":0.9,"ex":0.5,"ey":0.125},"netTouch":true,"serveType":"jumpSpin",)"
    R"("zone":1,"rotationIndex":0},)"
    R"({"skill":1,"evaluation":2,"timestamp":"2025-11-14T20:32:10.500","playerId":202,"setId":1,"zone":6,"rotationIndex":5},)"
    R"({"skill":2,"evaluation":1,"timestamp":"2025-11-14T20:33:00.000456","playerId":1731612665123456,"setId":1,)"
    R"("trajectory":{"sx":0.1,"sy":0.2,"ex":0.3,"ey":0.4},"trajectory2":{"sx":0.3,"sy":0.4,"ex":0.0,"ey":1.0}},)"
    R"({"skill":3,"evaluation":0,"timestamp":"2025-11-14T20:00:00.000Z","playerId":202,"setId":2}],)"
    R"("genericEvents":[{"kind":"oppError","timestamp":"2025-11-14T20:34:00.000","setId":1,"videoSeconds":120},)"
    R"({"kind":"ourError","timestamp":"2025-11-14T21:02:00.000","setId":2}],)"
    R"("videoUrl":"https://youtu.be/abc","teamId":"t17316126651234560","myTeamIsHome":false,)"
    R"("isFriendly":true,"trackTrajectories":true,"liveScouting":true,)"
    R"("lineups":[{"setId":1,"start":[1731612665123456,202,3,4,5,6],"subs":[{"out":4,"in":8,"at":12}],)"
    R"("firstServe":false,"manualRotation":-2,"liberos":[{"id":303,"covers":[]},{"id":9,"covers":[5,6]}],)"
    R"("setterId":202},{"setId":2,"start":[1,2,3,4,5,6],"firstServe":true}],)"
    R"("objectives":{"serveEffMin":-10.0,"serveEffMax":12.5,"receptionEffMin":50.0,"attackEffMin":35.0},)"
    R"("eventId":"1731612665123"})";

// A match never saved: only the keys that are always written.
inline constexpr const char* kMinimalMatchDocument =
    R"({"id":null,"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000","players":[],"sets":[],)"
    R"("allActions":[],"videoUrl":null})";

// A scouted match with every kind of field our writer produces: non-ASCII names,
// a quote and a backslash, UTC and microsecond timestamps, trajectories, serve
// types, net touches, point events, lineups, objectives and a top-level key of a
// newer version.
inline Match scoutedMatch()
{
    Match m;
    m.id = 12;
    m.uid = QStringLiteral("3f2b8c1e-9a4d-4e7f-8b2a-1c3d5e7f9a0b");
    m.ourTeamName = QStringLiteral("Volley Zoë \"A\" \\ 日本");
    m.opponentName = QStringLiteral("Ünal 🏐");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.teamId = QStringLiteral("team-1");
    m.myTeamIsHome = false;
    m.liveScouting = true;
    m.trackTrajectories = true;
    m.eventId = QStringLiteral("ev/7");
    m.objectives = MatchObjectives{-5.5, 12.0, 40.0, 30.25};
    m.extra["appVersion"] = "9.1";
    m.players.emplace_back(1731612665000001, QStringLiteral("Anna Rossi"), 7, QStringList{QStringLiteral("Banda")});
    m.players.emplace_back(-3, QStringLiteral("Chiara\tB"), 12, QStringList{});
    m.players.emplace_back(1731612665000003, QStringLiteral("Lía"), 1, QStringList{QStringLiteral("Libero"), QStringLiteral("Centrale")});
    m.sets = {MatchSet{1, 25, 23, QStringLiteral("note")}, MatchSet{2, 3, 1, std::nullopt}};
    Lineup lineup;
    lineup.setId = 1;
    lineup.start = {1, 2, 3, 4, 5, 6};
    m.lineups.push_back(lineup);
    DateTime t = m.date;
    for (int i = 0; i < 9; ++i) {
        t = t.addMicros(i % 2 ? 1500123 : 2000000);
        VolleyballAction a;
        a.skill = kAllSkills[size_t(i % 4)];
        a.evaluation = kAllEvaluations[size_t(i % 6)];
        a.timestamp = i == 4 ? t.toUtc() : t;
        a.playerId = m.players[size_t(i % 3)].id;
        a.setId = 1 + i / 6;
        if (i % 3 == 0)
            a.videoSeconds = 60 * i;
        if (i % 2 == 0)
            a.trajectory = Trajectory{0.1 * i, 0.9, 1.0 / 3.0, 1e-7};
        if (i == 5)
            a.trajectory2 = Trajectory{0, 1, 0.5, -0.0};
        a.netTouch = i == 2;
        if (i % 4 == 0)
            a.serveType = ServeType::jumpSpin;
        if (i != 7) {
            a.zone = 1 + i % 6;
            a.rotationIndex = i % 6;
        }
        m.addAction(std::move(a));
    }
    m.genericEvents.push_back(GenericEvent{GenericKind::oppError, t.addMicros(5), 2, 14});
    return m;
}

// The writer's text of scoutedMatch damaged at every byte in turn, one change per
// byte and the kinds taken in turn, so that each kind meets every part of the text;
// `check` sees each damaged copy and returns false to stop.
template <class Check>
void forEachDamagedScoutedText(Check&& check)
{
    const std::string plain = MatchTextWriter::write(scoutedMatch()).toStdString();
    const std::string replacements[] = {"\"", "\\", "0", "9", "-", "e", ".", "}", "]", ",", " ", "n", "\x80", "\xc3", "", "{"};
    for (size_t at = 0; at < plain.size(); ++at) {
        std::string text = plain;
        text.replace(at, 1, replacements[at % std::size(replacements)]);
        if (!check(text, QByteArray::fromStdString(text)))
            return;
    }
}
