#pragma once

#include "core/AppIcon.h"

#include <QRgb>
#include <QString>
#include <vector>

class AppLocalizations;

// One question of the help page with its answer (JSON samples already in place).
struct FaqEntry {
    QString question;
    QString answer;
    bool hasPicture = false;  // the reception ratings entry shows the zones picture
};

// An entry's texts as a search compares them, in lower case: made once per entry,
// not again for every key typed.
struct FaqSearchText {
    explicit FaqSearchText(const FaqEntry& entry);
    bool matches(const QString& lowerQuery) const;

    QString question;
    QString answer;
};

// One topic of the help page: its accent colour (icon, dots, arrows, open answers),
// its icon, its title and its entries in display order.
struct FaqSection {
    QRgb accent = 0;
    AppIconKind icon = AppIconKind::info;
    QString title;
    std::vector<FaqEntry> entries;
};

// The help page's questions and answers, built afresh from a catalog each time.
struct FaqContent {
    // The sixteen topics in display order.
    static std::vector<FaqSection> sections(const AppLocalizations& texts);

    // The entries of a section that a search shows, by index, in order: all of them
    // for an empty query; otherwise those whose question, or else answer, contains the
    // query ignoring case. The query is taken as given (the page trims it).
    static std::vector<int> filtered(const FaqSection& section, const QString& query);
    static bool matches(const FaqEntry& entry, const QString& lowerQuery);

    // Where the reception ratings picture is kept.
    static QString picturePath() { return QStringLiteral(":/faq/reception_zones.webp"); }
};
