// Reading chat and proposal rows, the proposal's age rule, the server refusals'
// texts and the value texts of proposal cards.
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/collab/ProposalValues.h"
#include "logic/collab/TeamChatService.h"
#include "logic/collab/TeamMessage.h"
#include "logic/collab/TeamProposal.h"
#include "logic/collab/TeamProposalService.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

namespace {

// The fixture adds only a JSON parser to VkTest. Row tests pass literals through it to fromRow,
// while the age, refusal and value tests build their objects by hand and compare the results table
// by table.
class CollabRecordsTest : public VkTest {
protected:
    // Text that does not parse becomes an empty object here, not an error. Keep the literals valid
    // JSON, or a refusal case would pass merely because its keys are missing.
    static QJsonObject row(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }
};

TEST_F(CollabRecordsTest, MessageRowsReadWithDefaultsAndRefuseWrongTypes)
{
    // Only the id, the team and the creation time are given, so the checks below see the defaults:
    // kind becomes "message" and the author id holds no value. QString() equals any empty string,
    // so the name may be null or empty.
    const TeamMessage minimal = TeamMessage::fromRow(row(R"({"id":"m1","team_id":"t","created_at":"2025-03-01T18:30:00.123456+00:00"})"));
    EXPECT_EQ(minimal.kind, QStringLiteral("message"));
    EXPECT_EQ(minimal.authorName, QString());
    EXPECT_FALSE(minimal.authorId);
    // The remainder modulo one million is the fraction of the second. Reading only milliseconds
    // would give 123000 instead of 123456.
    EXPECT_EQ(minimal.createdAt.toMicrosSinceEpoch() % 1000000, 123456);

    // Each row has one defect: no id, no created_at, an unreadable date, then a wrong type for
    // team_id, target_key and body. The last two may be absent, as in the minimal row above, but a
    // present value of the wrong type refuses the whole row.
    const char* refused[] = {
        R"({"team_id":"t","created_at":"2025-03-01T18:30:00Z"})",
        R"({"id":"m","team_id":"t"})",
        R"({"id":"m","team_id":"t","created_at":"yesterday"})",
        R"({"id":"m","team_id":7,"created_at":"2025-03-01T18:30:00Z"})",
        R"({"id":"m","team_id":"t","target_key":1,"created_at":"2025-03-01T18:30:00Z"})",
        R"({"id":"m","team_id":"t","body":["x"],"created_at":"2025-03-01T18:30:00Z"})",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TeamMessage::fromRow(row(text)), JsonFormatError);
    }
}

TEST_F(CollabRecordsTest, ProposalRowsKeepValuesAndToleratePoorTargets)
{
    // The unknown status "maybe" falls back to pending instead of refusing the row, and the two
    // values keep their JSON types, a number and an array.
    const TeamProposal p = TeamProposal::fromRow(row(R"({"id":"p1","team_id":"t","status":"maybe",
        "target":{"type":"player_field","team":"t","player":"x"},
        "current_value":7,"proposed_value":["Libero","Banda"],"created_at":"2025-03-01T18:30:00Z"})"));
    EXPECT_FALSE(p.target); // no field: still read, never applied
    EXPECT_EQ(p.status, ProposalStatus::pending);
    EXPECT_EQ(p.currentValue, Json(7));
    EXPECT_EQ(json::dump(p.proposedValue), QStringLiteral(R"(["Libero","Banda"])"));
    // Leniency ends at decided_at: it may be missing, as in the row above, but a number there
    // throws.
    EXPECT_THROW(TeamProposal::fromRow(row(R"({"id":"p","team_id":"t","decided_at":5,"created_at":"2025-03-01T18:30:00Z"})")),
        JsonFormatError);
}

TEST_F(CollabRecordsTest, PendingProposalsTurnObsoleteAfterFortyFiveWholeDays)
{
    // A day in microseconds: 24 * 3600 * 1000000.
    constexpr qint64 day = 86400000000LL;
    // The limit is inclusive: exactly 45 days is obsolete, one microsecond less is still pending.
    // Age touches pending proposals only, so accepted and withdrawn ones keep their status even at
    // 400 days.
    const struct {
        qint64 ageMicros;
        ProposalStatus stored;
        ProposalStatus effective;
    } cases[] = {
        { 45 * day, ProposalStatus::pending, ProposalStatus::obsolete },
        { 45 * day - 1, ProposalStatus::pending, ProposalStatus::pending },
        { -3 * day, ProposalStatus::pending, ProposalStatus::pending }, // created "in the future"
        { 400 * day, ProposalStatus::accepted, ProposalStatus::accepted },
        { 400 * day, ProposalStatus::withdrawn, ProposalStatus::withdrawn },
    };
    for (const auto& c : cases) {
        TeamProposal p;
        p.status = c.stored;
        // The creation time is counted back from the clock. The case one microsecond under the
        // limit holds only if effectiveStatus judges by the same instant, so the clock must not
        // advance in between.
        p.createdAt = DateTime::fromMicrosSinceEpoch(Clock::nowMicros() - c.ageMicros, true);
        EXPECT_EQ(p.effectiveStatus(), c.effective) << c.ageMicros;
    }
}

TEST_F(CollabRecordsTest, ServerRefusalsMapToTheirTextsFirstCodeFirst)
{
    const AppLocalizations& t = AppLocale::texts();
    const QString fallback = QStringLiteral("fallback");
    // Priority comes from the mapping, not from the position in the message: "RATE_LIMIT
    // NOT_ALLOWED" yields the not-allowed text although the other code stands first. Codes are
    // also found inside longer text, and those that concern proposals only give the chat its
    // fallback.
    const struct {
        const char* message;
        QString chat;
        QString proposal;
    } cases[] = {
        { "RATE_LIMIT NOT_ALLOWED", t.chatErrNotAllowed(), t.proposalErrNotAllowed() },
        { "INVALID_BODY", t.chatErrInvalidBody(), t.proposalErrInvalid() },
        { "NOT_ALLOWED and INVALID_FIELD", t.chatErrNotAllowed(), t.proposalErrNotAllowed() },
        { "INVALID_TARGET: another team", fallback, t.proposalErrInvalid() },
        { "OWNER_EDITS_DIRECTLY", fallback, t.proposalErrOwnerDirect() },
        { "TOO_MANY_PENDING", fallback, t.proposalErrTooMany() },
        { "RATE_LIMIT", t.chatErrRateLimit(), t.proposalErrRate() },
        { "connection refused", fallback, fallback },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Status and SQL code are the same for every row, so the message text alone decides the
        // result.
        const CloudError error = CloudError::server(400, QStringLiteral("P0001"), QString::fromUtf8(c.message));
        EXPECT_EQ(TeamChatService::messageFor(error, fallback), c.chat);
        EXPECT_EQ(TeamProposalService::messageFor(error, fallback), c.proposal);
    }
}

TEST_F(CollabRecordsTest, ValuesShowAsShortTextsInTheCatalogsLanguage)
{
    const ProposalTarget roles { ProposalType::playerField, "t", "p", std::nullopt, "roles" };
    const ProposalTarget height { ProposalType::playerField, "t", "p", std::nullopt, "height" };
    const ProposalTarget matchDate { ProposalType::matchField, "t", "m", std::nullopt, "date" };
    const ProposalTarget eventDate { ProposalType::eventField, "t", "e", std::nullopt, "date" };
    const ProposalTarget opponent { ProposalType::matchField, "t", "m", std::nullopt, "opponentName" };
    // Both catalogs are looked up directly, so one table can compare languages without changing
    // the application's locale.
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    const QString dash = QStringLiteral("\u2014");
    // Null, an empty string, an empty list and a height of 0 all show as the dash. The target
    // decides the format: the same date text is localized for a match date but stays raw without a
    // target. Values that cannot be translated or parsed, such as "Ruolo" or "next friday", are
    // shown as they came.
    const struct {
        const AppLocalizations& t;
        std::optional<ProposalTarget> target;
        Json value;
        QString text;
    } cases[] = {
        { en, opponent, nullptr, dash },
        { en, opponent, "", dash },
        { en, roles, Json::array(), dash },
        { en, height, 0, dash },
        { en, height, 1.8, QStringLiteral("1.80 m") },
        { de, height, 1.8, QStringLiteral("1,80 m") },
        { en, roles, Json::array({ "Palleggiatore", "Ruolo" }), en.roleSetter() + QStringLiteral(", Ruolo") },
        { en, std::nullopt, 25.0, QStringLiteral("25") },
        { en, std::nullopt, true, QStringLiteral("true") },
        { en, matchDate, "2025-03-01T18:30:00.000", QStringLiteral("3/1/2025 18:30") },
        { de, eventDate, "2025-03-01T00:00:00.000", QStringLiteral("1.3.2025") },
        { en, matchDate, "next friday", QStringLiteral("next friday") },
        { en, std::nullopt, "2025-03-01T18:30:00.000", QStringLiteral("2025-03-01T18:30:00.000") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json::dump(c.value).toStdString());
        EXPECT_EQ(formatProposalValue(c.t, c.target, c.value), c.text);
    }
}

} // namespace
