#pragma once

#include <QString>

class AppLocalizations;

class SoundLabels {
public:
    // The label of a sound key in the catalog's language; an unknown key as it is.
    static QString soundName(const AppLocalizations& texts, const QString& key);
};
