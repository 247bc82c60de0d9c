#pragma once

#include "models/TeamProfile.h"
#include "platform/FileDialogs.h"

#include <QByteArray>
#include <QString>
#include <optional>

class AppLocalizations;
class QWidget;

// The printable roster: an A4 landscape list with a dark title block, the players
// by shirt number (the captain marked " (C)") with body figures, contacts and the
// certificate's expiry, then the staff by role; the table's header row repeats on
// every page and each page says "Volley KELM  ·  page/pages" at its foot.
//
// Text goes through the document engine's Unicode fonts, so names and labels in
// every language (Japanese, Polish, Turkish) print as typed.
class TeamRosterPdf {
public:
    static constexpr qreal kPageWidth = 841.89;
    static constexpr qreal kPageHeight = 595.28;
    static constexpr qreal kMargin = 56.69;

    // "VolleyKELM_Rosa_" + the cleaned team name + ".pdf".
    static QString fileName(const TeamProfile& team);
    // The document in the language of `texts`; nothing (with the reason) when it
    // could not be built.
    static std::optional<QByteArray> generate(const TeamProfile& team, const AppLocalizations& texts,
        QString* error = nullptr);
    // Builds the document in the effective language and offers it in the save
    // dialog; the dialog's outcome goes back to the caller. Throws
    // std::runtime_error when the document cannot be built.
    static FileSaveOutcome exportAndShare(const TeamProfile& team, QWidget* parent = nullptr);
};
