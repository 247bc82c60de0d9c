/*
 * Parses typed scores, so blank or malformed text counts as 0.
 */
#include "logic/setup/SetupRow.h"

int SetupRow::valueOf(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}
