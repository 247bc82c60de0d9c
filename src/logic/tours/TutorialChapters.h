#pragma once

#include "core/AppIcon.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

class AppLocalizations;

// One card of the tutorial: a chapter of the guided tour (no guide key) or an
// illustrated guide.
struct TutorialChapter {
    AppIconKind icon = AppIconKind::info;
    QRgb colour = 0;
    QString title;
    QString summary;
    QString key;                 // the tour chapter handed to the tour; empty for a guide
    int stepCount = 0;           // shown on the card, a fixed figure
    std::optional<QString> guide; // the illustrated guide's key; none for a tour chapter

    bool isTour() const { return !guide.has_value(); }
};

// The tutorial's chapters in display order, and the colours the tour chapters
// share with their practice pages. Keys are stored words and compare exactly.
class TutorialChapters {
public:
    static constexpr QRgb kNeutralColour = 0xFF263238;

    // The six tour chapters, then the seven guides, in the texts given.
    static QList<TutorialChapter> all(const AppLocalizations& t);

    // The colour of a tour chapter; none for any other key (letter case counts).
    static std::optional<QRgb> tourColour(const QString& key);
};
