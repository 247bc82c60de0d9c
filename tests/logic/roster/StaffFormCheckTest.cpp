/*
 * These tests drive the staff form check by calling submit with form input and looking at its
 * outcome: either a finished member, or a general message together with separate e-mail and phone
 * errors. The reverse step, inputOf, turns a stored member back into form input, and two tests
 * chain both to show that editing and reopening lose nothing. Texts are passed in as Italian ones,
 * so no adopted language matters. The id check reads the clock more than once and holds only while
 * the test clock stands still.
 */
#include "logic/roster/StaffFormCheck.h"

#include "core/Clock.h"
#include "l10n/AppLocalizations.h"
#include "logic/roster/RosterQuery.h"
#include "support/TestEnvironment.h"

namespace {

const AppLocalizations& it()
{
    return lookupAppLocalizations(QStringLiteral("it"));
}

// Text is decoded as UTF-8, so accented names can be given as plain literals. Fields without a
// parameter keep the defaults of StaffFormInput.
StaffFormInput input(const char* first, const QString& role, const char* custom = "")
{
    StaffFormInput in;
    in.firstName = QString::fromUtf8(first);
    in.role = role;
    in.customRole = QString::fromUtf8(custom);
    return in;
}

class StaffFormCheckTest : public VkTest {};

} // namespace

TEST_F(StaffFormCheckTest, NameAndRoleAreRequiredAndContactsAreCheckedTogether)
{
    struct Case {
        // A case without a message but with an error flag is a form whose name and role pass,
        // refused only because of its contacts.
        StaffFormInput in;
        std::optional<QString> message;
        bool emailError;
        bool phoneError;
    };
    StaffFormInput badBoth = input("Marco", QStringLiteral("Allenatore"));
    badBoth.email = QStringLiteral("marco@club");
    badBoth.phone = QStringLiteral("12-34");
    StaffFormInput badPhone = input("Marco", QStringLiteral("Allenatore"));
    // Setting aside the plus sign, spaces and brackets leaves just five digits: 3, 9, 0, 2 and 1.
    badPhone.phone = QStringLiteral("+39 (02) 1");
    // Blanks count as missing, both for the name and for the typed role, and choosing the custom
    // role without typing one is the same as giving no role. The badBoth row shows that a wrong
    // e-mail does not hide a wrong phone: both errors come back from one submit.
    const Case cases[] = {
        { input("", QStringLiteral("Presidente")), it().teamErrNameRoleRequired(), false, false },
        { input("   ", QStringLiteral("Presidente")), it().teamErrNameRoleRequired(), false, false },
        { input("Marco", StaffFormCheck::kCustomRole), it().teamErrNameRoleRequired(), false, false },
        { input("Marco", StaffFormCheck::kCustomRole, "   "), it().teamErrNameRoleRequired(), false, false },
        { badBoth, std::nullopt, true, true },
        { badPhone, std::nullopt, false, true },
    };
    for (const Case& c : cases) {
        const StaffFormOutcome out = StaffFormCheck::submit(c.in, std::nullopt, {}, it());
        EXPECT_FALSE(out.member);
        EXPECT_EQ(out.message, c.message) << c.in.firstName.toStdString();
        EXPECT_EQ(out.emailError.has_value(), c.emailError);
        EXPECT_EQ(out.phoneError.has_value(), c.phoneError);
        if (c.emailError)
            EXPECT_EQ(*out.emailError, it().teamErrEmailInvalid());
        if (c.phoneError)
            EXPECT_EQ(*out.phoneError, it().teamErrPhoneInvalid());
    }
}

TEST_F(StaffFormCheckTest, ANewMemberGetsAFreshMicrosecondIdAndTrimmedFields)
{
    StaffFormInput in;
    // The role is left untouched here, so the role check below sees the default of StaffFormInput.
    in.firstName = QStringLiteral("  Lia ");
    in.lastName = QStringLiteral(" ");
    in.email = QStringLiteral(" lia@club.it ");
    in.phone = QStringLiteral(" ");
    in.size = QStringLiteral("M");
    // The id that submit would form from the current time is handed over as already used, which
    // forces the step to the next microsecond. With the clock at N and N taken, the new id is N +
    // 1.
    const QString now = QString::number(Clock::nowMicros());
    const StaffFormOutcome out = StaffFormCheck::submit(in, std::nullopt, { now }, it());
    ASSERT_TRUE(out.member);
    EXPECT_EQ(out.member->role, QStringLiteral("Presidente")); // the role a new member starts with
    EXPECT_EQ(out.member->id, QString::number(Clock::nowMicros() + 1)); // the current one is taken
    EXPECT_EQ(out.member->firstName, QStringLiteral("Lia"));
    // Qt compares a null and an empty string as equal, so this asks only that nothing is left of
    // the blank.
    EXPECT_EQ(out.member->lastName, QString());
    EXPECT_EQ(out.member->email, QStringLiteral("lia@club.it"));
    // A blank phone becomes an unset value, not an empty string.
    EXPECT_FALSE(out.member->phone);
    EXPECT_EQ(out.member->size, QStringLiteral("M"));

    // Passing an existing member makes submit an edit: the id must come from that member and not
    // from the clock. An id that is not a number makes a mix-up visible.
    StaffMember edited = *out.member;
    edited.id = QStringLiteral("s-old");
    StaffFormInput again = StaffFormCheck::inputOf(edited);
    again.role = QStringLiteral("Segnapunti");
    const StaffFormOutcome changed = StaffFormCheck::submit(again, edited, {}, it());
    ASSERT_TRUE(changed.member);
    EXPECT_EQ(changed.member->id, QStringLiteral("s-old"));
    EXPECT_EQ(changed.member->role, QStringLiteral("Segnapunti"));
}

TEST_F(StaffFormCheckTest, ACustomRoleThatIsAKnownWordSortsWithIt)
{
    // The role is typed into the custom field with blanks around it. After trimming it equals a
    // built-in role, so it is stored as that word and the form reopens with the built-in role
    // selected instead of the custom one.
    const StaffFormOutcome typed
        = StaffFormCheck::submit(input("Zeno", StaffFormCheck::kCustomRole, " Allenatore "), std::nullopt, {}, it());
    ASSERT_TRUE(typed.member);
    EXPECT_EQ(typed.member->role, QStringLiteral("Allenatore"));
    EXPECT_EQ(StaffFormCheck::inputOf(*typed.member).role, QStringLiteral("Allenatore"));

    const StaffFormOutcome own
        = StaffFormCheck::submit(input("Ada", StaffFormCheck::kCustomRole, "Magazziniere"), std::nullopt, {}, it());
    ASSERT_TRUE(own.member);
    // An unknown word takes the other way back: the form shows the custom choice and puts the word
    // in its text field.
    const StaffFormInput reopened = StaffFormCheck::inputOf(*own.member);
    EXPECT_EQ(reopened.role, StaffFormCheck::kCustomRole);
    EXPECT_EQ(reopened.customRole, QStringLiteral("Magazziniere"));

    StaffMember president;
    president.id = QStringLiteral("p");
    president.firstName = QStringLiteral("Bea");
    president.role = QStringLiteral("Presidente");
    StaffMember coach = president;
    coach.id = QStringLiteral("c");
    coach.firstName = QStringLiteral("Aldo");
    coach.role = QStringLiteral("Allenatore");
    QStringList order;
    // The list goes in as Ada, Zeno, Bea, Aldo. Role counts before name, so Ada ends last although
    // her name comes first in the alphabet. Zeno stood before Aldo and ends after him, so list
    // order does not settle equal roles here.
    for (const StaffMember& m : RosterQuery::staffInOrder({ *own.member, *typed.member, president, coach }))
        order << m.firstName;
    EXPECT_EQ(order, (QStringList { "Bea", "Aldo", "Zeno", "Ada" }));
}
