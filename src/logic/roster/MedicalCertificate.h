#pragma once

#include "models/TeamPlayer.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

// What a picked certificate file turned out to be.
struct PickedPdf {
    enum class Status { taken, unreadable, tooBig, notPdf };
    Status status = Status::unreadable;
    QByteArray bytes;  // when taken
    QString fileName;  // the file's own name, without its folder
};

// The rules of a player's medical certificate: the PDF that may be kept with it,
// the days the expiry picker offers and the changes made to the player.
class MedicalCertificate {
public:
    // 3 MiB: a larger file is refused, so a stored text stays within 4 MiB.
    static constexpr qint64 kMaxPdfBytes = 3 * 1024 * 1024;

    // Reads a picked file without ever loading more than the limit allows. An
    // empty or unreadable file counts as nothing picked.
    static PickedPdf readPdf(const QString& path);
    static bool looksLikePdf(const QByteArray& bytes);

    // The expiry picker: it opens a year after today (28 February when today is
    // 29 February), from 1 January of last year (an expired certificate can still
    // be recorded) to 1 January five years on; `chosen` is kept when in range.
    static QDate pickerFirstDay(const QDate& today);
    static QDate pickerLastDay(const QDate& today);
    static QDate pickerInitialDay(const std::optional<QDate>& chosen, const QDate& today);

    // "Certificato_" + the full name with each run of other characters than
    // A-Z, a-z and 0-9 made one "_" ("giocatore" for an empty name) + ".pdf".
    static QString pdfFileName(const QString& fullName);

    // The stored PDF's bytes: nothing when the text is not strict Base64 or the
    // bytes are not a PDF document.
    static std::optional<QByteArray> storedPdf(const TeamPlayer& player);

    // Opening the stored PDF: a copy goes into this run's private folder, named
    // after the player, and the system opens that file.
    struct OpenOutcome {
        enum class Status { opened, notPdf, writeFailed, launchFailed };
        Status status = Status::notPdf;
        QString path;  // the copy, once written
        QString error; // why writing failed
    };
    static OpenOutcome openPdf(const TeamPlayer& player);

    static TeamPlayer withCertificate(const TeamPlayer& player, const QDate& expiry,
        const std::optional<QByteArray>& pdf);
    static TeamPlayer withPdf(const TeamPlayer& player, const QByteArray& pdf);
    static TeamPlayer withoutCertificate(const TeamPlayer& player);
};
