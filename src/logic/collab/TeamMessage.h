#pragma once

#include "core/DateTime.h"
#include "core/Json.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One line of a team's chat: a member's message, the announcement of a change
// proposal, an administrator's message or a note the server writes itself.
struct TeamMessage {
    QString id;
    std::optional<QString> authorId;
    QString authorName;
    QString kind = QStringLiteral("message");
    QString body;
    std::optional<QString> targetLabel;
    std::optional<QString> proposalId;
    // The id the author's device gave the line before sending it: a send whose answer
    // was lost is known by it, and sending it again adds nothing.
    std::optional<QString> clientId;
    DateTime createdAt; // UTC, as the server wrote it

    bool isProposal() const { return kind == QLatin1String("proposal"); }
    bool isAdmin() const { return kind == QLatin1String("admin"); }
    bool isSystem() const { return kind == QLatin1String("system"); }

    // Throws JsonFormatError for a row without id or readable creation time, or with
    // a value of the wrong type (team_id must be text, target_key text or null).
    static TeamMessage fromRow(const QJsonObject& row);
};
