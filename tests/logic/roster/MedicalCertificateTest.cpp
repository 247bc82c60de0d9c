/*
 * Follows a player's medical certificate from the picked file to the viewer: reading the PDF
 * within a size limit, proposing an expiry date, keeping date and PDF in the player, and opening
 * the PDF through a private temporary copy. The fixture installs a launcher that records what it
 * is asked to open, so no viewer starts and the tests can inspect the request. The temporary
 * folder and the launcher belong to the whole process, so TearDown resets both before the next
 * test.
 */
#include "logic/roster/MedicalCertificate.h"

#include "platform/PrivateTempFolder.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The header takes 9 bytes and the rest is filler, so size must be at least 9; 64 gives the header
// and 55 times "x".
QByteArray pdfOfSize(qint64 size)
{
    QByteArray bytes("%PDF-1.7\n");
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

class MedicalCertificateTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // Taken before ownership moves to UrlLauncher. The pointer is good until TearDown replaces
        // the instance.
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
    }
    void TearDown() override
    {
        PrivateTempFolder::removeAll();
        UrlLauncher::setInstance(nullptr);
        VkTest::TearDown();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = tempPath(name);
        QFile file(path);
        // An ASSERT cannot be used here, since it needs a function that returns void. The file is
        // closed when it goes out of scope, so the bytes are on disk before the caller reads them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    RecordingUrlLauncher* launcher_ = nullptr;
};

} // namespace

TEST_F(MedicalCertificateTest, PickedFilesAreTakenUpToExactlyThreeMebibytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        PickedPdf::Status status;
    };
    // The limit is 3 * 1024 * 1024 = 3145728 bytes and is itself allowed. The content decides and
    // not the name: photo.pdf starts with a PNG signature and is refused. An empty file counts as
    // unreadable, not as a wrong format.
    const Case cases[] = {
        { "limit.pdf", pdfOfSize(3145728), PickedPdf::Status::taken },
        { "over.pdf", pdfOfSize(3145729), PickedPdf::Status::tooBig },
        { "small.pdf", pdfOfSize(100), PickedPdf::Status::taken },
        { "empty.pdf", QByteArray(), PickedPdf::Status::unreadable },
        { "photo.pdf", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(50, 'y'), PickedPdf::Status::notPdf },
    };
    for (const Case& c : cases) {
        const PickedPdf picked = MedicalCertificate::readPdf(writeFile(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(picked.status, c.status) << c.name;
        // The name is filled in for refused files as well, while their bytes are left empty.
        EXPECT_EQ(picked.fileName, QString::fromLatin1(c.name));
        if (c.status == PickedPdf::Status::taken)
            EXPECT_EQ(picked.bytes, c.bytes) << c.name;
        else
            EXPECT_TRUE(picked.bytes.isEmpty()) << c.name;
    }
    EXPECT_EQ(MedicalCertificate::readPdf(tempPath(QStringLiteral("missing.pdf"))).status, PickedPdf::Status::unreadable);
}

TEST_F(MedicalCertificateTest, ExpiryPickerOpensAYearOnAndIsSafeOnTheTwentyNinthOfFebruary)
{
    struct Case {
        QDate today;
        std::optional<QDate> chosen;
        QDate initial;
    };
    // The picker runs from 1 January of last year to 1 January five years ahead, and a date
    // outside is moved to the nearer end: seen from 2025, 2031-05-05 becomes 2030-01-01. Without a
    // chosen date it opens one year on, and as 2029 has no 29 February, the 28th is used.
    const Case cases[] = {
        { QDate(2025, 11, 14), std::nullopt, QDate(2026, 11, 14) },
        { QDate(2028, 2, 29), std::nullopt, QDate(2029, 2, 28) },
        { QDate(2025, 11, 14), QDate(2024, 3, 1), QDate(2024, 3, 1) },   // an expired one can be recorded
        { QDate(2025, 11, 14), QDate(2023, 12, 31), QDate(2024, 1, 1) }, // before last year: the first day
        { QDate(2025, 11, 14), QDate(2031, 5, 5), QDate(2030, 1, 1) },
    };
    for (const Case& c : cases) {
        const QDate initial = MedicalCertificate::pickerInitialDay(c.chosen, c.today);
        EXPECT_TRUE(initial.isValid());
        EXPECT_EQ(initial, c.initial) << c.today.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(MedicalCertificate::pickerFirstDay(QDate(2028, 2, 29)), QDate(2027, 1, 1));
    EXPECT_EQ(MedicalCertificate::pickerLastDay(QDate(2028, 2, 29)), QDate(2033, 1, 1));
}

TEST_F(MedicalCertificateTest, FileNamesKeepOnlyPlainLettersAndDigits)
{
    // Each run of other characters becomes one underscore, so the two blanks in "Anna
    // Maria-Rossi" leave a single one. As no dot or slash of the player's name survives,
    // "../../etc/passwd" cannot lead out of the folder. An empty name gets a fixed word instead.
    const std::pair<const char*, const char*> cases[] = {
        { "Zo\u00eb Q", "Certificato_Zo_Q.pdf" },
        { "", "Certificato_giocatore.pdf" },
        { "Anna  Maria-Rossi", "Certificato_Anna_Maria_Rossi.pdf" },
        { "../../etc/passwd", "Certificato__etc_passwd.pdf" },
        { "\u5c71\u7530 7", "Certificato__7.pdf" },
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(MedicalCertificate::pdfFileName(QString::fromUtf8(name)), QString::fromLatin1(file)) << name;
}

TEST_F(MedicalCertificateTest, ChangesKeepExpiryAndPdfTogether)
{
    TeamPlayer p;
    p.id = QStringLiteral("p1");
    p.firstName = QStringLiteral("Anna");
    const QByteArray pdf = pdfOfSize(64);
    // Without a PDF just the expiry is stored; the file can follow later through withPdf(), which
    // leaves the date as it is.
    const TeamPlayer added = MedicalCertificate::withCertificate(p, QDate(2026, 3, 1), std::nullopt);
    EXPECT_EQ(added.medCertExpiry->date(), QDate(2026, 3, 1));
    EXPECT_FALSE(added.medCertB64);
    const TeamPlayer attached = MedicalCertificate::withPdf(added, pdf);
    EXPECT_EQ(attached.medCertExpiry, added.medCertExpiry);
    // The PDF is kept in the player as Base64 text, so this checks that encoding and decoding
    // return the same bytes.
    EXPECT_EQ(MedicalCertificate::storedPdf(attached), pdf);
    const TeamPlayer removed = MedicalCertificate::withoutCertificate(attached);
    EXPECT_FALSE(removed.medCertB64);
    EXPECT_FALSE(removed.medCertExpiry);
    EXPECT_EQ(removed.firstName, p.firstName);
}

TEST_F(MedicalCertificateTest, OpeningWritesAnOwnerOnlyCopyInThePrivateFolderAndHandsItToTheSystem)
{
    TeamPlayer p;
    p.firstName = QStringLiteral("Zo\u00eb");
    p.lastName = QStringLiteral("Q");
    const QByteArray pdf = pdfOfSize(2048);
    p = MedicalCertificate::withCertificate(p, QDate(2026, 1, 1), pdf);

    const auto outcome = MedicalCertificate::openPdf(p);
    ASSERT_EQ(outcome.status, MedicalCertificate::OpenOutcome::Status::opened);
    const QFileInfo file(outcome.path);
    EXPECT_EQ(file.fileName(), QStringLiteral("Certificato_Zo_Q.pdf"));
    // Inside the application's own data, never in the shared temporary folder.
    EXPECT_TRUE(outcome.path.startsWith(dataDir() + QStringLiteral("/private-tmp/run-")));
    EXPECT_FALSE(outcome.path.startsWith(QDir::tempPath() + QStringLiteral("/Certificato")));
    // In Qt's permission flags 0x0070 covers the group and 0x0007 all others, so the mask leaves
    // out the owner's own rights.
    EXPECT_EQ(file.permissions() & 0x0077, QFileDevice::Permissions()); // nothing for group and others
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
    QFile written(outcome.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
    written.close();
    ASSERT_EQ(launcher_->opened.size(), 1u);
    EXPECT_EQ(launcher_->opened.front(), QUrl::fromLocalFile(outcome.path));

    // Something standing at that name is replaced, never written through.
    const QString victim = writeFile(QStringLiteral("victim.txt"), "keep me");
    ASSERT_TRUE(QFile::remove(outcome.path));
    // A link to another file now stands where the next copy goes. Writing through it would
    // overwrite victim.txt with the PDF, so the link itself has to be replaced.
    ASSERT_TRUE(QFile::link(victim, outcome.path));
    ASSERT_EQ(MedicalCertificate::openPdf(p).status, MedicalCertificate::OpenOutcome::Status::opened);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(outcome.path).isSymLink());

    // The folder goes when the application ends.
    const QString folder = PrivateTempFolder::path();
    PrivateTempFolder::removeAll();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MedicalCertificateTest, CorruptOrForeignStoredDataIsNeverWrittenOrLaunched)
{
    TeamPlayer p;
    p.firstName = QStringLiteral("Anna");
    p.medCertExpiry = DateTime::fromParts(2026, 1, 1);
    // The second text is valid Base64 but decodes to HTML, so decoding alone is not enough: the
    // content has to be a PDF as well.
    for (const char* stored : { "not base64 at all!", "PGh0bWw+PC9odG1sPg==" /* <html></html> */, "" }) {
        p.medCertB64 = QString::fromLatin1(stored);
        EXPECT_EQ(MedicalCertificate::openPdf(p).status, MedicalCertificate::OpenOutcome::Status::notPdf) << stored;
    }
    EXPECT_TRUE(launcher_->opened.empty());
    // The check comes before any writing, so not even the folder has been created.
    EXPECT_TRUE(PrivateTempFolder::path().isEmpty());

    p = MedicalCertificate::withPdf(p, pdfOfSize(100));
    // The PDF is good this time and the launcher refuses it, which has to be told apart from bad
    // data.
    launcher_->succeed = false;
    EXPECT_EQ(MedicalCertificate::openPdf(p).status, MedicalCertificate::OpenOutcome::Status::launchFailed);
}

TEST_F(MedicalCertificateTest, FoldersLeftByEndedRunsAreRemovedOnFirstUse)
{
    const QString root = dataDir() + QStringLiteral("/private-tmp");
    // The folder name carries the number of the process that made it. This one stands for a
    // process that has ended.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/run-999999999-abcdef")));
    writeFile(QStringLiteral("x"), "x");
    // With a file inside, the old folder can only go if its contents are removed too.
    ASSERT_TRUE(QFile::copy(tempPath(QStringLiteral("x")), root + QStringLiteral("/run-999999999-abcdef/old.pdf")));
    // Carries this test's own process number, so its owner is certainly running.
    const QString live = root + QStringLiteral("/run-%1-other").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(live));

    // The first write is what triggers the clean-up, so both folders must exist before it.
    ASSERT_TRUE(PrivateTempFolder::write(QStringLiteral("new.pdf"), "%PDF-1.4").has_value());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/run-999999999-abcdef")));
    EXPECT_TRUE(QFileInfo::exists(live)); // a folder of a running process stays
    EXPECT_EQ(QFileInfo(root).permissions() & 0x0077, QFileDevice::Permissions());
    QString error;
    // A name with a path in it is refused, and the reason comes back through the last argument.
    EXPECT_FALSE(PrivateTempFolder::write(QStringLiteral("../escape.pdf"), "x", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}
