#pragma once

#include "core/Json.h"
#include "logic/collab/ProposalTarget.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"
#include "platform/ChatService.h"

#include <QList>
#include <QString>
#include <variant>

class AppLocalizations;
class QWidget;

enum class SuggestKind { integer, meters, text, url, multiline, dateTime, date, time, roles };

// One value a follower may propose to change, with the editor that collects it.
struct SuggestField {
    ProposalTarget target;
    QString label;
    SuggestKind kind = SuggestKind::text;
    Json current;
    int min = 0;
    int max = 99;
};

// The suggest-change flow of a followed team's match, event or player: the member
// picks a field in one sheet, enters the new value in a second one and sends the
// proposal to the team's owner. Nothing is written locally.
class SuggestChangeFlow {
public:
    static void showForMatch(QWidget* context, const Match& match);
    static void showForEvent(QWidget* context, const ScheduleEvent& event);
    static void showForPlayer(QWidget* context, const TeamPlayer& player);

    static QList<SuggestField> matchFields(const AppLocalizations& t, const Match& match, const QString& team);
    static QList<SuggestField> eventFields(const AppLocalizations& t, const ScheduleEvent& event, const QString& team);
    static QList<SuggestField> playerFields(const AppLocalizations& t, const TeamPlayer& player, const QString& team);

    // The proposed value of a typed entry (integer, meters, text, url, multiline,
    // time as "HH:MM"), or the message that refuses it.
    static std::variant<Json, QString> typedValue(const AppLocalizations& t, const SuggestField& field, const QString& text);

    // Opens the field list and then the editor for a resolved context (also what
    // the three entries above do once the context is known).
    static void chooseAndEdit(QWidget* context, const ActiveTeamContext& team, const QList<SuggestField>& fields,
        const QString& subtitle);
};
