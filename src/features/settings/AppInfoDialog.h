#pragma once

#include <QList>
#include <QPair>
#include <QString>

class AppLocalizations;
class InfoDialogFrame;
class QWidget;

// The about dialog (product, version, tagline, links to the terms, the privacy
// policy and the release notes, the maker) and the dialogs it opens over itself.
// Every text is read when a dialog is built, in the language of the window.
class AppInfoDialog {
public:
    using Section = QPair<QString, QString>;  // title, body

    static InfoDialogFrame* show(QWidget* context);
    static InfoDialogFrame* showChangelog(QWidget* context);
    static InfoDialogFrame* showDocument(QWidget* context, bool privacy);

    static QList<Section> termsSections(const AppLocalizations& t);
    static QList<Section> privacySections(const AppLocalizations& t);
};
