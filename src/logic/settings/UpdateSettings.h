#pragma once

#include <QString>
#include <QUrl>

// Where the update check looks: the product site's version manifest, the store page
// and the application id its store link names. Build settings, with the site's
// address taken from VK_SITE_URL when that is set.
struct UpdateSettings {
    QString site; // the product site's address, without a trailing slash
    QUrl manifest;
    QString storePage;
    QString applicationId;

    static const UpdateSettings& current();
    static void setCurrent(const UpdateSettings& settings);  // tests and build settings
    // The settings the build was made with.
    static UpdateSettings standard();
};
