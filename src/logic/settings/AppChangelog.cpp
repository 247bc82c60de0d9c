/*
 * Holds the release notes as a table compiled into the program and hands out either the whole list
 * or its first entry. Each entry pairs a version string with pointers to members of
 * AppLocalizations, so no text is stored here and the list need not be rebuilt when the language
 * changes. The version the application reports comes from the same table: AppVersion::current asks
 * for the first entry and returns its version string. Nothing sorts or compares versions, so the
 * position in the list alone decides which release counts as current.
 */
#include "logic/settings/AppChangelog.h"

#include "l10n/AppLocalizations.h"

// Newest first: the first entry is the release this build is. Each change line is a text key,
// read in the language in use when the notes are shown.
const std::vector<VersionLog>& AppChangelog::entries()
{
    using L = AppLocalizations;
    // A new release goes on top, and the flag moves with it: the second argument is true for the
    // first entry and false for every other. Key names are the version without its dots, then "n"
    // and the line's number from 1, so the ninth line of 1.8.0 is infoLogV180n9. That stays
    // unambiguous while each part of the version is one digit; 1.8.10 and 1.81.0 would both become
    // 1810. The keys are member pointers, so a misspelt or removed one stops the build, while a
    // repeated or misplaced one compiles unnoticed.
    static const std::vector<VersionLog> log{
        VersionLog(QStringLiteral("1.8.8"), true, {
            &L::infoLogV188n1, &L::infoLogV188n2, &L::infoLogV188n3, &L::infoLogV188n4, &L::infoLogV188n5,
            &L::infoLogV188n6, &L::infoLogV188n7}),
        VersionLog(QStringLiteral("1.8.7"), false, {
            &L::infoLogV187n1, &L::infoLogV187n2, &L::infoLogV187n3, &L::infoLogV187n4, &L::infoLogV187n5}),
        VersionLog(QStringLiteral("1.8.6"), false, {&L::infoLogV186n1, &L::infoLogV186n2}),
        VersionLog(QStringLiteral("1.8.5"), false, {&L::infoLogV185n1, &L::infoLogV185n2, &L::infoLogV185n3}),
        VersionLog(QStringLiteral("1.8.4"), false, {
            &L::infoLogV184n1, &L::infoLogV184n2, &L::infoLogV184n3, &L::infoLogV184n4, &L::infoLogV184n5,
            &L::infoLogV184n6, &L::infoLogV184n7, &L::infoLogV184n8, &L::infoLogV184n9, &L::infoLogV184n10,
            &L::infoLogV184n11, &L::infoLogV184n12, &L::infoLogV184n13, &L::infoLogV184n14}),
        VersionLog(QStringLiteral("1.8.3"), false, {
            &L::infoLogV183n1, &L::infoLogV183n2, &L::infoLogV183n3, &L::infoLogV183n4, &L::infoLogV183n5,
            &L::infoLogV183n6, &L::infoLogV183n7, &L::infoLogV183n8}),
        VersionLog(QStringLiteral("1.8.2"), false, {&L::infoLogV182n1, &L::infoLogV182n2, &L::infoLogV182n3}),
        VersionLog(QStringLiteral("1.8.1"), false, {
            &L::infoLogV181n1, &L::infoLogV181n2, &L::infoLogV181n3, &L::infoLogV181n4, &L::infoLogV181n5,
            &L::infoLogV181n6, &L::infoLogV181n7, &L::infoLogV181n8, &L::infoLogV181n9}),
        VersionLog(QStringLiteral("1.8.0"), false, {
            &L::infoLogV180n1, &L::infoLogV180n2, &L::infoLogV180n3, &L::infoLogV180n4, &L::infoLogV180n5,
            &L::infoLogV180n6, &L::infoLogV180n7, &L::infoLogV180n8, &L::infoLogV180n9, &L::infoLogV180n10,
            &L::infoLogV180n11, &L::infoLogV180n12, &L::infoLogV180n13, &L::infoLogV180n14, &L::infoLogV180n15,
            &L::infoLogV180n16, &L::infoLogV180n17, &L::infoLogV180n18, &L::infoLogV180n19, &L::infoLogV180n20,
            &L::infoLogV180n21, &L::infoLogV180n22, &L::infoLogV180n23, &L::infoLogV180n24, &L::infoLogV180n25,
            &L::infoLogV180n26, &L::infoLogV180n27, &L::infoLogV180n28, &L::infoLogV180n29, &L::infoLogV180n30,
            &L::infoLogV180n31, &L::infoLogV180n32, &L::infoLogV180n33, &L::infoLogV180n34, &L::infoLogV180n35,
            &L::infoLogV180n36, &L::infoLogV180n37, &L::infoLogV180n38, &L::infoLogV180n39, &L::infoLogV180n40,
            &L::infoLogV180n41, &L::infoLogV180n42, &L::infoLogV180n43, &L::infoLogV180n44, &L::infoLogV180n45,
            &L::infoLogV180n46, &L::infoLogV180n47}),
        VersionLog(QStringLiteral("1.7.3"), false, {&L::infoLogV173n1}),
        VersionLog(QStringLiteral("1.7.2"), false, {&L::infoLogV172n1}),
        VersionLog(QStringLiteral("1.7.1"), false, {
            &L::infoLogV171n1, &L::infoLogV171n2, &L::infoLogV171n3, &L::infoLogV171n4, &L::infoLogV171n5,
            &L::infoLogV171n6, &L::infoLogV171n7, &L::infoLogV171n8, &L::infoLogV171n9, &L::infoLogV171n10,
            &L::infoLogV171n11, &L::infoLogV171n12, &L::infoLogV171n13, &L::infoLogV171n14}),
        VersionLog(QStringLiteral("1.7.0"), false, {
            &L::infoLogV170n1, &L::infoLogV170n2, &L::infoLogV170n3, &L::infoLogV170n4, &L::infoLogV170n5,
            &L::infoLogV170n6, &L::infoLogV170n7, &L::infoLogV170n8, &L::infoLogV170n9, &L::infoLogV170n10,
            &L::infoLogV170n11, &L::infoLogV170n12}),
        VersionLog(QStringLiteral("1.6.3"), false, {
            &L::infoLogV163n1, &L::infoLogV163n2, &L::infoLogV163n3, &L::infoLogV163n4, &L::infoLogV163n5,
            &L::infoLogV163n6, &L::infoLogV163n7, &L::infoLogV163n8, &L::infoLogV163n9, &L::infoLogV163n10,
            &L::infoLogV163n11, &L::infoLogV163n12, &L::infoLogV163n13, &L::infoLogV163n14, &L::infoLogV163n15,
            &L::infoLogV163n16, &L::infoLogV163n17, &L::infoLogV163n18, &L::infoLogV163n19, &L::infoLogV163n20,
            &L::infoLogV163n21, &L::infoLogV163n22, &L::infoLogV163n23, &L::infoLogV163n24, &L::infoLogV163n25,
            &L::infoLogV163n26, &L::infoLogV163n27, &L::infoLogV163n28, &L::infoLogV163n29, &L::infoLogV163n30,
            &L::infoLogV163n31, &L::infoLogV163n32, &L::infoLogV163n33, &L::infoLogV163n34, &L::infoLogV163n35,
            &L::infoLogV163n36, &L::infoLogV163n37}),
        VersionLog(QStringLiteral("1.6.2"), false, {
            &L::infoLogV162n1, &L::infoLogV162n2, &L::infoLogV162n3, &L::infoLogV162n4, &L::infoLogV162n5,
            &L::infoLogV162n6, &L::infoLogV162n7, &L::infoLogV162n8, &L::infoLogV162n9, &L::infoLogV162n10,
            &L::infoLogV162n11, &L::infoLogV162n12, &L::infoLogV162n13, &L::infoLogV162n14}),
        VersionLog(QStringLiteral("1.6.1"), false, {
            &L::infoLogV161n1, &L::infoLogV161n2, &L::infoLogV161n3, &L::infoLogV161n4, &L::infoLogV161n5,
            &L::infoLogV161n6, &L::infoLogV161n7, &L::infoLogV161n8, &L::infoLogV161n9}),
        VersionLog(QStringLiteral("1.6.0"), false, {
            &L::infoLogV160n1, &L::infoLogV160n2, &L::infoLogV160n3, &L::infoLogV160n4, &L::infoLogV160n5,
            &L::infoLogV160n6, &L::infoLogV160n7, &L::infoLogV160n8, &L::infoLogV160n9, &L::infoLogV160n10,
            &L::infoLogV160n11, &L::infoLogV160n12, &L::infoLogV160n13, &L::infoLogV160n14, &L::infoLogV160n15}),
        VersionLog(QStringLiteral("1.5.2"), false, {
            &L::infoLogV152n1, &L::infoLogV152n2, &L::infoLogV152n3, &L::infoLogV152n4, &L::infoLogV152n5,
            &L::infoLogV152n6, &L::infoLogV152n7, &L::infoLogV152n8, &L::infoLogV152n9, &L::infoLogV152n10,
            &L::infoLogV152n11, &L::infoLogV152n12, &L::infoLogV152n13}),
        VersionLog(QStringLiteral("1.5.1"), false, {
            &L::infoLogV151n1, &L::infoLogV151n2, &L::infoLogV151n3, &L::infoLogV151n4, &L::infoLogV151n5,
            &L::infoLogV151n6, &L::infoLogV151n7, &L::infoLogV151n8, &L::infoLogV151n9, &L::infoLogV151n10,
            &L::infoLogV151n11, &L::infoLogV151n12, &L::infoLogV151n13, &L::infoLogV151n14, &L::infoLogV151n15,
            &L::infoLogV151n16, &L::infoLogV151n17, &L::infoLogV151n18, &L::infoLogV151n19, &L::infoLogV151n20}),
        VersionLog(QStringLiteral("1.5.0"), false, {
            &L::infoLogV150n1, &L::infoLogV150n2, &L::infoLogV150n3, &L::infoLogV150n4, &L::infoLogV150n5,
            &L::infoLogV150n6, &L::infoLogV150n7, &L::infoLogV150n8, &L::infoLogV150n9, &L::infoLogV150n10,
            &L::infoLogV150n11}),
        VersionLog(QStringLiteral("1.4.0"), false, {
            &L::infoLogV140n1, &L::infoLogV140n2, &L::infoLogV140n3, &L::infoLogV140n4}),
        VersionLog(QStringLiteral("1.3.8"), false, {
            &L::infoLogV138n1, &L::infoLogV138n2, &L::infoLogV138n3, &L::infoLogV138n4, &L::infoLogV138n5,
            &L::infoLogV138n6, &L::infoLogV138n7}),
        VersionLog(QStringLiteral("1.3.7"), false, {
            &L::infoLogV137n1, &L::infoLogV137n2, &L::infoLogV137n3, &L::infoLogV137n4, &L::infoLogV137n5}),
        VersionLog(QStringLiteral("1.3.6"), false, {&L::infoLogV136n1, &L::infoLogV136n2, &L::infoLogV136n3}),
        VersionLog(QStringLiteral("1.3.5"), false, {&L::infoLogV135n1, &L::infoLogV135n2}),
        VersionLog(QStringLiteral("1.3.4"), false, {
            &L::infoLogV134n1, &L::infoLogV134n2, &L::infoLogV134n3, &L::infoLogV134n4, &L::infoLogV134n5,
            &L::infoLogV134n6, &L::infoLogV134n7, &L::infoLogV134n8, &L::infoLogV134n9, &L::infoLogV134n10,
            &L::infoLogV134n11}),
        VersionLog(QStringLiteral("1.3.3"), false, {
            &L::infoLogV133n1, &L::infoLogV133n2, &L::infoLogV133n3, &L::infoLogV133n4, &L::infoLogV133n5}),
        VersionLog(QStringLiteral("1.3.2"), false, {&L::infoLogV132n1, &L::infoLogV132n2, &L::infoLogV132n3}),
        VersionLog(QStringLiteral("1.3.1"), false, {
            &L::infoLogV131n1, &L::infoLogV131n2, &L::infoLogV131n3, &L::infoLogV131n4, &L::infoLogV131n5,
            &L::infoLogV131n6, &L::infoLogV131n7, &L::infoLogV131n8}),
        VersionLog(QStringLiteral("1.3.0"), false, {&L::infoLogV130n1, &L::infoLogV130n2}),
        VersionLog(QStringLiteral("1.2.0"), false, {
            &L::infoLogV120n1, &L::infoLogV120n2, &L::infoLogV120n3, &L::infoLogV120n4, &L::infoLogV120n5,
            &L::infoLogV120n6, &L::infoLogV120n7, &L::infoLogV120n8, &L::infoLogV120n9, &L::infoLogV120n10,
            &L::infoLogV120n11, &L::infoLogV120n12, &L::infoLogV120n13}),
        VersionLog(QStringLiteral("1.1.0"), false, {
            &L::infoLogV110n1, &L::infoLogV110n2, &L::infoLogV110n3, &L::infoLogV110n4, &L::infoLogV110n5,
            &L::infoLogV110n6, &L::infoLogV110n7, &L::infoLogV110n8}),
        VersionLog(QStringLiteral("1.0.0"), false, {
            &L::infoLogV100n1, &L::infoLogV100n2, &L::infoLogV100n3, &L::infoLogV100n4, &L::infoLogV100n5,
            &L::infoLogV100n6, &L::infoLogV100n7, &L::infoLogV100n8}),
    };
    // The list is a local static: it is built on the first call, even if several threads arrive
    // together, and later calls return the same object. As it is const and lives until the program
    // ends, callers may keep references to its entries, and other static objects may ask for it
    // during start-up without depending on the order in which files are initialised.
    return log;
}

// The newest release, found by position and not by comparing version strings. Putting an entry for
// 1.8.9 above 1.8.8 is therefore enough to change what this returns, and with it the version
// reported by AppVersion; an entry added at the bottom by mistake would change neither.
const VersionLog& AppChangelog::current()
{
    // front() is undefined on an empty vector. No check is needed because the list is a fixed
    // literal with entries in it, so at least one must always remain. The reference points into
    // the static list, not to a temporary, and stays valid after the call.
    return entries().front();
}
