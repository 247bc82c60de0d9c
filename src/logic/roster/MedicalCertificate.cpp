/*
 * Checks a picked PDF, keeps it as Base64 text on a player and turns that text back into a file
 * the system can open. readPdf and storedPdf share one header test, so the bytes are checked on
 * the way in and again on the way out. openPdf runs the way out: decode, write a private copy,
 * launch it. Nothing is kept between calls; the functions that change a player return a changed
 * copy, which the caller has to store.
 */
#include "logic/roster/MedicalCertificate.h"

#include "platform/PrivateTempFolder.h"
#include "platform/UrlLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

PickedPdf MedicalCertificate::readPdf(const QString& path)
{
    PickedPdf picked;
    picked.fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return picked;
    // The size on disk may lie (a pipe, a file still growing): one byte past the
    // limit is read to tell a file at the limit from a larger one.
    if (file.size() > kMaxPdfBytes) {
        picked.status = PickedPdf::Status::tooBig;
        return picked;
    }
    const QByteArray bytes = file.read(kMaxPdfBytes + 1);
    // A file of exactly 3145728 bytes passes; a longer one gives 3145729 bytes here and is
    // refused.
    if (bytes.size() > kMaxPdfBytes) {
        picked.status = PickedPdf::Status::tooBig;
        return picked;
    }
    // An empty file or a failed read ends here with the initial status, unreadable, instead of
    // reaching the header test and being called notPdf.
    if (bytes.isEmpty())
        return picked;
    if (!looksLikePdf(bytes)) {
        picked.status = PickedPdf::Status::notPdf;
        return picked;
    }
    picked.status = PickedPdf::Status::taken;
    picked.bytes = bytes;
    return picked;
}

bool MedicalCertificate::looksLikePdf(const QByteArray& bytes)
{
    // Readers accept the header within the first kilobyte; files from scanners
    // sometimes carry a few bytes before it.
    const qsizetype at = bytes.indexOf("%PDF-");
    // indexOf gives -1 without a header; 1023 is the last offset accepted.
    return at >= 0 && at < 1024;
}

QDate MedicalCertificate::pickerFirstDay(const QDate& today)
{
    return QDate(today.year() - 1, 1, 1);
}

QDate MedicalCertificate::pickerLastDay(const QDate& today)
{
    return QDate(today.year() + 5, 1, 1);
}

QDate MedicalCertificate::pickerInitialDay(const std::optional<QDate>& chosen, const QDate& today)
{
    // addYears moves 29 February to 28 February instead of making an invalid day.
    const QDate start = chosen && chosen->isValid() ? *chosen : today.addYears(1);
    // std::clamp needs its bounds in order, and the first day is six years before the last. With a
    // today in 2024, a chosen day in 2019 becomes 1 January 2023.
    return std::clamp(start, pickerFirstDay(today), pickerLastDay(today));
}

QString MedicalCertificate::pdfFileName(const QString& fullName)
{
    // "Nicolò  B." becomes "Nicol_B_": the accented letter and the two spaces after it are one
    // run.
    QString cleaned;
    bool inRun = false;
    for (const QChar c : fullName) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (plain) {
            cleaned.append(c);
            inRun = false;
        } else if (!inRun) {
            cleaned.append(QLatin1Char('_'));
            inRun = true;
        }
    }
    if (fullName.isEmpty())
        cleaned = QStringLiteral("giocatore");
    return QStringLiteral("Certificato_") + cleaned + QStringLiteral(".pdf");
}

std::optional<QByteArray> MedicalCertificate::storedPdf(const TeamPlayer& player)
{
    if (!player.medCertB64)
        return std::nullopt;
    const auto decoded
        = QByteArray::fromBase64Encoding(player.medCertB64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || !looksLikePdf(decoded.decoded))
        return std::nullopt;
    return decoded.decoded;
}

MedicalCertificate::OpenOutcome MedicalCertificate::openPdf(const TeamPlayer& player)
{
    OpenOutcome outcome;
    const std::optional<QByteArray> pdf = storedPdf(player);
    if (!pdf)
        return outcome;
    QString error;
    const std::optional<QString> path = PrivateTempFolder::write(pdfFileName(player.fullName()), *pdf, &error);
    if (!path) {
        outcome.status = OpenOutcome::Status::writeFailed;
        outcome.error = error;
        return outcome;
    }
    // Set before the launch, so a launchFailed outcome still tells where the copy is.
    outcome.path = *path;
    outcome.status = UrlLauncher::open(QUrl::fromLocalFile(*path)) ? OpenOutcome::Status::opened
                                                                   : OpenOutcome::Status::launchFailed;
    return outcome;
}

TeamPlayer MedicalCertificate::withCertificate(const TeamPlayer& player, const QDate& expiry,
    const std::optional<QByteArray>& pdf)
{
    TeamPlayer changed = player;
    changed.medCertExpiry = DateTime::fromDate(expiry);
    // Passing no PDF clears the stored one; it is not carried over from before.
    changed.medCertB64 = pdf ? std::optional<QString>(QString::fromLatin1(pdf->toBase64())) : std::nullopt;
    return changed;
}

TeamPlayer MedicalCertificate::withPdf(const TeamPlayer& player, const QByteArray& pdf)
{
    TeamPlayer changed = player;
    changed.medCertB64 = QString::fromLatin1(pdf.toBase64());
    return changed;
}

TeamPlayer MedicalCertificate::withoutCertificate(const TeamPlayer& player)
{
    TeamPlayer changed = player;
    changed.medCertB64.reset();
    changed.medCertExpiry.reset();
    return changed;
}
