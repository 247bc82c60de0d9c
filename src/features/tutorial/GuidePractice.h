#pragma once

#include "features/tutorial/GuideStep.h"

#include <QColor>
#include <QList>
#include <QString>

class AppLocalizations;
class GuideScreen;
class QWidget;

// The practice pages of the six chapters of the guided tour ("Try it yourself"):
// pages of the guide viewer whose examples are small tap-through demonstrations
// drawn from the catalog's texts. Nothing here reads or changes the user's data.
class GuidePractice {
public:
    // True exactly for the six tour chapters (letter case counts).
    static bool has(const QString& chapter);
    // The chapter's pages in these texts and colour; none for any other key.
    static QList<GuideStep> steps(const QString& chapter, const AppLocalizations& t, const QColor& colour);
    // The practice viewer of a chapter, in the chapter's colour and the language of
    // `context` (its parent). Any other key still opens a viewer, neutral and empty.
    static GuideScreen* screen(QWidget* context, const QString& chapter);

    // A bold caption with 8 of space below it.
    static QWidget* caption(const QString& text, const QColor& colour);
    // A mock search field showing the query, or the placeholder in light grey.
    static QWidget* search(const QString& query, const QString& placeholder);
};
