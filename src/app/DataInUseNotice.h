#pragma once

#include <QString>

class AlertDialog;
class AppLocalizations;
class QWidget;

// What a second start on data another running application holds shows before it
// ends: in the language the user chose, read from the preference file without
// writing anything, since the other run owns every file.
class DataInUseNotice {
public:
    static const AppLocalizations& textsFor(const QString& preferencesPath);
    static AlertDialog* create(const AppLocalizations& texts, QWidget* parent = nullptr);
    // Shows the notice and returns once it is closed.
    static void showAndWait(const QString& preferencesPath);
};
