#include "features/settings/SystemSoundOutput.h"

#include <QApplication>

void SystemSoundOutput::systemClick() { QApplication::beep(); }

void SystemSoundOutput::systemAlert() { QApplication::beep(); }
