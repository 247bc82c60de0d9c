/*
 * Exercises the player form in both directions: PlayerFormCheck::submit turns typed text into an
 * outcome, and inputOf turns a stored player back into text. Most tests begin with valid(), change
 * a few fields and call submit with the player being edited (nullopt for a new one), the numbers
 * held by others, the ids in use and the language for messages. In these cases an outcome holds a
 * general message, or contact errors, or a player, and contactsChecked tells whether the check got
 * as far as email and phone. Expected messages are the Italian texts, so a change of wording
 * breaks these tests as well.
 */
#include "logic/roster/PlayerFormCheck.h"

#include "logic/roster/ContactRules.h"

#include "core/Clock.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

// Sets just the first name and the number, which is enough for submit to accept the form. The
// order test relies on the 7, since it passes 7 as a number that is already taken.
PlayerFormInput valid()
{
    PlayerFormInput in;
    in.firstName = QStringLiteral("Anna");
    in.number = QStringLiteral("7");
    return in;
}

} // namespace

using PlayerFormCheckTest = VkTest;

// Pins the order of the checks: first name, then number, then body figures, then the taken number.
// Reordering them changes which message the user sees first.
TEST_F(PlayerFormCheckTest, FirstFailingCheckIsReportedInOrder)
{
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    struct Case {
        std::function<void(PlayerFormInput&)> edit;
        QString message;
    };
    // The first row breaks name and number together and expects the name message alone. The last
    // row edits nothing, so the taken 7 is its only fault.
    const Case cases[] = {
        { [](PlayerFormInput& in) { in.firstName = QStringLiteral("  "); in.number.clear(); },
            QStringLiteral("Il nome è obbligatorio") },
        { [](PlayerFormInput& in) { in.number = QStringLiteral(" "); }, QStringLiteral("Il numero di maglia è obbligatorio") },
        { [](PlayerFormInput& in) { in.number = QStringLiteral("0"); },
            QStringLiteral("Il numero di maglia deve essere un numero da 1 a 99") },
        { [](PlayerFormInput& in) { in.number = QStringLiteral("00"); },
            QStringLiteral("Il numero di maglia deve essere un numero da 1 a 99") },
        // Body data are checked before the taken number (7 is taken below).
        { [](PlayerFormInput& in) { in.weight = QStringLiteral("25"); },
            QStringLiteral("Peso: deve essere tra 30.0 e 200.0 kg") },
        { [](PlayerFormInput& in) { in.height = QStringLiteral("alto"); },
            QStringLiteral("Altezza: \"alto\" non è un numero") },
        { [](PlayerFormInput& in) { in.jump = QStringLiteral("201"); },
            QStringLiteral("Elevazione: deve essere tra 0.0 e 200.0 cm") },
        { [](PlayerFormInput&) {}, QStringLiteral("Il numero 7 è già assegnato a un altro giocatore") },
    };
    for (const Case& c : cases) {
        // A fresh input for each row, so that an edit does not carry over into the next one.
        PlayerFormInput in = valid();
        c.edit(in);
        const PlayerFormOutcome out = PlayerFormCheck::submit(in, std::nullopt, { 7 }, {}, it);
        EXPECT_EQ(out.message.value_or(QString()), c.message);
        EXPECT_FALSE(out.player);
        // A general message ends the run before email and phone are looked at, so empty contact
        // errors mean nothing in this case.
        EXPECT_FALSE(out.contactsChecked);
    }
}

TEST_F(PlayerFormCheckTest, BadEmailAndPhoneAreBothMarkedAtOnce)
{
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    PlayerFormInput in = valid();
    // One letter after the last dot is too short for an email, and "12-34-5" holds five digits
    // where six are required. Both faults are set together to show that the first does not hide
    // the second.
    in.email = QStringLiteral("anna@club.i");
    in.phone = QStringLiteral("12-34-5");
    const PlayerFormOutcome out = PlayerFormCheck::submit(in, std::nullopt, {}, {}, it);
    EXPECT_TRUE(out.contactsChecked);
    // Contact faults go to the error of their own field, not to the general message.
    EXPECT_FALSE(out.message);
    EXPECT_EQ(out.emailError, QStringLiteral("Email non valida"));
    EXPECT_EQ(out.phoneError, QStringLiteral("Numero non valido (min. 6 cifre)"));
    EXPECT_FALSE(out.player);

    struct Contact {
        const char* text;
        bool email;
        bool valid;
    };
    // Blanks around an email are tolerated, but a "?" is refused. For phones the digits count and
    // not the length: "12-34-5" has seven characters but five digits.
    const Contact contacts[] = {
        { "a.b+team@club.it", true, true },
        { " anna@club.it ", true, true },
        { "anna@club.i", true, false },
        { "anna@club.it?cc=x@y.zz", true, false },
        { "+39 123 456", false, true },
        { "12-34-5", false, false },
    };
    for (const Contact& c : contacts) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(c.email ? ContactRules::isValidEmail(text) : ContactRules::isValidPhone(text), c.valid) << c.text;
    }
}

TEST_F(PlayerFormCheckTest, SavedPlayerTakesTrimmedFieldsAndKeepsTheCertificate)
{
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    TeamPlayer edited;
    edited.id = QStringLiteral("p1");
    edited.number = 7;
    // The form input set up below carries no certificate, so the values checked at the end can
    // only have come from the edited player.
    edited.medCertB64 = QStringLiteral("JVBERi0=");
    edited.medCertExpiry = DateTime::fromParts(2026, 3, 1);
    PlayerFormInput in = valid();
    in.lastName = QStringLiteral(" Rossi ");
    in.weight = QStringLiteral("35");
    // A decimal comma is accepted: "1,85" is stored as 1.85.
    in.height = QStringLiteral("1,85");
    in.jump = QStringLiteral("55");
    in.email = QStringLiteral("  ");
    in.note = QStringLiteral(" in recupero ");
    in.roles = { QStringLiteral("Libero"), QStringLiteral("Banda") };
    // Keeping one's own number is fine: it is not among the others' numbers.
    const PlayerFormOutcome out = PlayerFormCheck::submit(in, edited, { 9 }, { QStringLiteral("p1") }, it);
    ASSERT_TRUE(out.player);
    const TeamPlayer& p = *out.player;
    // "p1" is among the ids in use, yet an edit keeps its own id and does not draw a new one.
    EXPECT_EQ(p.id, QStringLiteral("p1"));
    EXPECT_EQ(p.lastName, QStringLiteral("Rossi"));
    EXPECT_EQ(p.weight, 35.0);
    EXPECT_EQ(p.height, 1.85);
    EXPECT_EQ(p.jump, 55.0);
    // An email of blanks only is stored as no value, not as an empty text.
    EXPECT_FALSE(p.email);
    EXPECT_EQ(p.note, QStringLiteral("in recupero"));
    EXPECT_EQ(p.roles, (QStringList { "Libero", "Banda" }));
    EXPECT_EQ(p.medCertB64, edited.medCertB64);
    EXPECT_EQ(p.medCertExpiry, edited.medCertExpiry);

    // A new player gets a millisecond id that no player of the team has.
    const QString now = QString::number(Clock::nowMillis());
    // The current millisecond is handed over as taken. If submit runs within that same
    // millisecond, it has to move on to another id.
    const PlayerFormOutcome fresh = PlayerFormCheck::submit(valid(), std::nullopt, {}, { now }, it);
    ASSERT_TRUE(fresh.player);
    EXPECT_NE(fresh.player->id, now);
    EXPECT_FALSE(fresh.player->medCertExpiry);
}

TEST_F(PlayerFormCheckTest, StoredFiguresStartTheFormInTheirShortestText)
{
    TeamPlayer p;
    p.number = 12;
    p.weight = 72;
    p.height = 1.85;
    // The jump is cut to whole centimetres, not rounded: 55.9 gives "55".
    p.jump = 55.9;
    const PlayerFormInput in = PlayerFormCheck::inputOf(p);
    EXPECT_EQ(in.number, QStringLiteral("12"));
    EXPECT_EQ(in.weight, QStringLiteral("72.0"));
    EXPECT_EQ(in.height, QStringLiteral("1.85"));
    EXPECT_EQ(in.jump, QStringLiteral("55"));
}
