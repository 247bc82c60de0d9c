#pragma once

#include "logic/settings/UpdateInfo.h"

class AlertDialog;
class QWidget;

// Offers a newer published release after start-up. UPDATE opens the download page;
// NOT NOW, or closing the offer, silences it for 48 hours.
class UpdatePrompt {
public:
    // Runs the check and, when a newer release is out, offers it over `context`.
    static void maybePrompt(QWidget* context);
    static AlertDialog* show(QWidget* context, const UpdateInfo& info);
};
