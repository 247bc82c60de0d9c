#pragma once

#include <QString>
#include <QUrl>

class AppLocalizations;

// The links of the help page's contact section, built from the contact settings
// of the build. The texts they carry come from the catalog given (the application's
// language in effect, not necessarily the page's).
struct FaqLinks {
    // mailto:<address>?subject=<the help subject>
    static QUrl email(const AppLocalizations& texts);
    // https://<chat host>/<phone digits>?text=<the greeting>
    static QUrl chat(const AppLocalizations& texts);
    // https://<profile host>/<handle without its at sign>
    static QUrl profile();

    static QString emailAddress();
    static QString profileHandle();  // with its leading at sign

    // Hands the link to the system without waiting. A link that cannot be opened
    // is dropped: the user simply stays on the page.
    static void launch(const QUrl& link);
};
