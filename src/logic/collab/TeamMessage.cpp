/*
 * Builds a chat message from a server row, leaving presence and type checks to the collab_rows
 * readers. Absent optional columns become empty text, no value, or the kind "message".
 */
#include "logic/collab/TeamMessage.h"

#include "logic/collab/CollabRows.h"

TeamMessage TeamMessage::fromRow(const QJsonObject& row)
{
    using namespace collab_rows;
    TeamMessage message;
    message.id = requiredText(row, "id");
    // The results are dropped: these two calls only validate their columns.
    requiredText(row, "team_id");
    optionalText(row, "target_key");
    message.authorId = optionalText(row, "author_id");
    message.authorName = optionalText(row, "author_name").value_or(QString());
    message.kind = optionalText(row, "kind").value_or(QStringLiteral("message"));
    message.body = optionalText(row, "body").value_or(QString());
    message.targetLabel = optionalText(row, "target_label");
    message.proposalId = optionalText(row, "proposal_id");
    message.clientId = optionalText(row, "client_id");
    message.createdAt = requiredTime(row, "created_at");
    return message;
}
