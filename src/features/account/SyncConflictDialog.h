#pragma once

#include <functional>

class QWidget;

// The question asked when the local data and the cloud copy both changed since the
// last sync: keep this device's data (they are uploaded), take the cloud's (they are
// downloaded), or decide later. The main flow asks it after an automatic pass, the
// account screen after "Sync now".
class SyncConflictDialog {
public:
    enum class Choice { later, thisDevice, cloud };

    // `answered` runs once with the choice (later also when the dialog is dismissed).
    static void ask(QWidget* context, std::function<void(Choice)> answered);
};
