// The activity log: labels, kinds, details and CSV on fixtures; against the real local
// cloud the read as an administrator (bounds, search taken literally, order and limit)
// and as anybody else.
#include "logic/cloud/ActivityLogService.h"

#include "CloudPeople.h"
#include "core/Json.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

using namespace cloudtest;

namespace {

// The time is local, not UTC, and has whole seconds; the CSV test expects it back as 09:05:07.000.
ActivityEntry entry(const QString& action, const QJsonObject& details = {})
{
    ActivityEntry e;
    e.at = DateTime::fromParts(2026, 3, 1, 9, 5, 7);
    e.action = action;
    e.details = details;
    return e;
}

} // namespace

TEST(ActivityEntryTest, LabelsAndKindsFollowTheActionCode)
{
    // Most codes here have a label that cannot be derived from the code, such as "Membro uscito"
    // for membro_rimosso. The rest shows the fallbacks: an unknown code is displayed with spaces
    // for underscores and the kind "dati", and an unknown ending after "consiglio_" is kept behind
    // "Proposta", as in "Proposta molto accettato".
    struct Case {
        const char* action;
        const char* label;
        const char* kind;
    };
    const Case cases[] = {
        {"accesso", "Accesso", "account"},
        {"account_eliminato", "Account eliminato", "account"},
        {"profilo_modificato", "Profilo modificato", "account"},
        {"ruolo_cambiato", "Ruolo cambiato", "dati"},
        {"squadra_proprietario_cambiato", "Proprietario cambiato", "squadra"},
        {"codice_rigenerato", "Codice rigenerato", "squadra"},
        {"membro_rimosso", "Membro uscito", "membri"},
        {"giocatore_collegato", "Giocatore collegato", "membri"},
        {"consiglio_proposto", "Proposta fatta", "consigli"},
        {"consiglio_molto_accettato", "Proposta molto accettato", "consigli"},
        {"messaggio_cancellato", "Messaggio cancellato", "chat"},
        {"dati_pubblicati", "Dati pubblicati", "dati"},
        {"qualcosa_di_nuovo", "qualcosa di nuovo", "dati"},
    };
    for (const Case& c : cases) {
        const ActivityEntry e = entry(QString::fromUtf8(c.action));
        EXPECT_EQ(e.label(), QString::fromUtf8(c.label)) << c.action;
        EXPECT_EQ(e.kind(), QString::fromUtf8(c.kind)) << c.action;
    }
}

TEST(ActivityEntryTest, RowsAreReadStrictlyAndDetailsLeaveOutEmptyValues)
{
    const ActivityEntry read = ActivityEntry::fromMap(QJsonObject{
        {QStringLiteral("at"), QStringLiteral("2026-03-01T08:05:07.250+00:00")},
        {QStringLiteral("action"), QStringLiteral("membro_aggiunto")},
        {QStringLiteral("actor_email"), QJsonValue::Null},
        {QStringLiteral("team_name"), QStringLiteral("Tigers")},
        {QStringLiteral("details"), QJsonObject{{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QJsonValue::Null},
                                                {QStringLiteral("c"), 7}, {QStringLiteral("d"), QStringLiteral("x")}}}});
    EXPECT_FALSE(read.at.isUtc());
    // Compares the instant, since the entry is converted to local time and its hour depends on the
    // zone of the machine. The fraction .250 in the text equals 250000 microseconds.
    EXPECT_EQ(read.at.toMicrosSinceEpoch(), DateTime::fromParts(2026, 3, 1, 8, 5, 7, 250000, true).toMicrosSinceEpoch());
    EXPECT_EQ(read.actorEmail, std::nullopt);
    EXPECT_EQ(read.teamName, std::optional<QString>(QStringLiteral("Tigers")));
    // The empty string under a and the null under b disappear, while the number 7 is written as
    // text.
    EXPECT_EQ(read.detailText(), QStringLiteral("c: 7 · d: x"));
    EXPECT_EQ(entry(QStringLiteral("x"), QJsonObject{{QStringLiteral("a"), QString()}}).detailText(), QString());

    // The first row has a time that cannot be read, the second lacks its action. Both must throw
    // rather than give a half-filled entry.
    for (const QJsonObject& bad : {QJsonObject{{QStringLiteral("at"), QStringLiteral("soon")}, {QStringLiteral("action"), QStringLiteral("x")}},
                                   QJsonObject{{QStringLiteral("at"), QStringLiteral("2026-03-01T08:00:00Z")}}})
        EXPECT_THROW(ActivityEntry::fromMap(bad), JsonFormatError);
}

TEST(ActivityLogServiceTest, CsvQuotesEveryFieldAndKeepsFormulasAsText)
{
    // Values beginning with "=", "@" or "-" get an apostrophe in front, so that a spreadsheet
    // shows them as text instead of calculating them. Quotes inside a value are doubled, as CSV
    // requires: say "hi" becomes say ""hi"". A missing email is written as an empty quoted field,
    // so the columns stay aligned.
    ActivityEntry a = entry(QStringLiteral("squadra_creata"), QJsonObject{{QStringLiteral("note"), QStringLiteral("say \"hi\"")}});
    a.actorEmail = QStringLiteral("=HYPERLINK(\"http://x\")");
    a.teamName = QStringLiteral("@Tigers");
    ActivityEntry b = entry(QStringLiteral("dati_pubblicati"));
    b.teamName = QStringLiteral("-1+2");
    EXPECT_EQ(ActivityLogService::toCsv({a, b}),
              QStringLiteral("quando,azione,chi,squadra,dettagli\n"
                             "\"2026-03-01T09:05:07.000\",\"squadra_creata\",\"'=HYPERLINK(\"\"http://x\"\")\",\"'@Tigers\",\"note: say \"\"hi\"\"\"\n"
                             "\"2026-03-01T09:05:07.000\",\"dati_pubblicati\",\"\",\"'-1+2\",\"\"\n"));
    // No entries still give the header line with its line break.
    EXPECT_EQ(ActivityLogService::toCsv({}), QStringLiteral("quando,azione,chi,squadra,dettagli\n"));
}

TEST(ActivityLogServiceTest, TheSearchLosesOnlyTheCharactersOfTheFilterGrammar)
{
    // Percent sign, comma, asterisk and parentheses are removed and the ends trimmed, while the
    // underscore stays. A term made up of nothing else becomes empty, and the search with such a
    // term further down returns the unfiltered list.
    EXPECT_EQ(ActivityLogService::searchTerm(QStringLiteral("  %,* ")), QString());
    EXPECT_EQ(ActivityLogService::searchTerm(QStringLiteral(" a_b(c),d% ")), QStringLiteral("a_bcd"));
}

namespace {

class ActivityLogCloudTest : public PeopleSuite<VkTest> {
protected:
    // Runs after each test and takes the installed client away before the base class cleans up, so
    // it does not carry over into another test.
    void TearDown() override
    {
        people_.reset();
        BackendClient::install(nullptr);
        VkTest::TearDown();
    }
    // Turns the callback of fetch() into a plain return value. When no answer arrives in time, the
    // caller gets a timeout error and can report it like other failed reads.
    static CloudResult<QList<ActivityEntry>> read(const std::optional<DateTime>& from, const QString& search,
                                                  const std::optional<DateTime>& to)
    {
        Answer<CloudResult<QList<ActivityEntry>>> a;
        ActivityLogService::fetch(from, search, to, a.callback());
        if (!a.wait())
            return CloudError::timedOut(std::chrono::seconds(20));
        return *a;
    }
    // A failed read gives an empty list too, so check ok() first; otherwise a failure would pass
    // for a search without results. Entries without an email appear as "-".
    static QStringList emails(const CloudResult<QList<ActivityEntry>>& r)
    {
        QStringList out;
        if (r.ok()) {
            for (const ActivityEntry& e : r.value())
                out << e.actorEmail.value_or(QStringLiteral("-"));
        }
        return out;
    }

};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would carry on.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

} // namespace

TEST_F(ActivityLogCloudTest, AnAdministratorReadsWithinBoundsAndSearchesLiterallyAnybodyElseReadsNothing)
{
    // Must come before cloud_ is used, because the lines below dereference it.
    NEED_CLOUD();
    const Person admin = people().signUp(QStringLiteral("Ada"));
    const Person other = people().signUp(QStringLiteral("Nico"));
    people().makeAdmin(admin);
    // Emptied after the sign-ups, so that anything logged by them is gone and the four rows below
    // make up the whole table.
    cloud_->sql("delete from public.activity_log");
    const char* rows[][3] = {
        {"2026-03-01T09:00:00Z", "a_b@example.org", "Tigers"},
        {"2026-03-02T09:00:00Z", "axb@example.org", "Lions"},
        {"2026-03-03T09:00:00Z", "c@example.org", "A_B team"},
        {"2026-03-04T09:00:00Z", "d@example.org", "100% club"},
    };
    for (const auto& row : rows)
        cloud_->sql("insert into public.activity_log (at, action, actor_email, team_name) values ($1::timestamptz, "
                    "'accesso', $2, $3)",
                    {row[0], row[1], row[2]});

    people().actAs(other);
    const auto refused = read(std::nullopt, {}, std::nullopt);
    // Somebody who is not an administrator gets a successful answer with no rows, not an error,
    // even though the table holds four.
    ASSERT_TRUE(refused.ok()) << refused.error().message.toStdString();
    EXPECT_TRUE(refused.value().isEmpty());

    people().actAs(admin);
    struct Case {
        const char* search;
        std::optional<DateTime> from, to;
        QStringList expected;
    };
    // Both bounds fall exactly on a row: March 2 is included as the lower one and March 4 excluded
    // as the upper one, which leaves the rows of March 2 and 3.
    const DateTime second = DateTime::fromParts(2026, 3, 2, 9, 0, 0, 0, true);
    const DateTime fourth = DateTime::fromParts(2026, 3, 4, 9, 0, 0, 0, true);
    // Expected emails run from newest to oldest. "100%" is searched as "100" and still finds the
    // club, and " %,* " shrinks to nothing, so the full list comes back. The last term looks like
    // a piece of filter syntax; it is searched as ordinary text, finds nothing and causes no
    // error.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt,
         {QStringLiteral("d@example.org"), QStringLiteral("c@example.org"), QStringLiteral("axb@example.org"), QStringLiteral("a_b@example.org")}},
        {"", second, fourth, {QStringLiteral("c@example.org"), QStringLiteral("axb@example.org")}},
        // "_" is a letter here, not any character; the team name counts too, in any case.
        {"a_b", std::nullopt, std::nullopt, {QStringLiteral("c@example.org"), QStringLiteral("a_b@example.org")}},
        {"LIONS", std::nullopt, std::nullopt, {QStringLiteral("axb@example.org")}},
        {"100%", std::nullopt, std::nullopt, {QStringLiteral("d@example.org")}},
        {" %,* ", std::nullopt, std::nullopt,
         {QStringLiteral("d@example.org"), QStringLiteral("c@example.org"), QStringLiteral("axb@example.org"), QStringLiteral("a_b@example.org")}},
        {"\"),action.eq.x", std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto got = read(c.from, QString::fromUtf8(c.search), c.to);
        ASSERT_TRUE(got.ok()) << c.search << ": " << got.error().message.toStdString();
        EXPECT_EQ(emails(got), c.expected) << c.search;
    }

    // At most 500 rows, the newest first.
    cloud_->sql("insert into public.activity_log (at, action, actor_email) select timestamptz '2026-04-01' + n * interval "
                "'1 minute', 'accesso', 'bulk' || n || '@example.org' from generate_series(1, 510) n");
    // The table now holds 514 rows, more than the limit. Row n lies n minutes after the start of
    // April 1, so bulk510 is the newest and the March rows are the oldest.
    const auto many = read(std::nullopt, {}, std::nullopt);
    ASSERT_TRUE(many.ok());
    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(many.value().size(), ActivityLogService::kMaxRows);
    EXPECT_EQ(many.value().first().actorEmail, std::optional<QString>(QStringLiteral("bulk510@example.org")));
}
