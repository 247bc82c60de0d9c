#include "logic/scouting/ScoutingNotice.h"

#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingTexts.h"

QColor ScoutingNotice::ratingColor(Evaluation evaluation)
{
    switch (evaluation) {
    case Evaluation::perfect: return QColor(0x2E, 0x7D, 0x32);
    case Evaluation::plus: return QColor(0x66, 0xBB, 0x6A);
    case Evaluation::neutral: return QColor(0x42, 0xA5, 0xF5);
    case Evaluation::slash: return QColor(0x9E, 0x9E, 0x9E);
    case Evaluation::minus: return QColor(0xFF, 0xA7, 0x26);
    case Evaluation::error: return QColor(0xC6, 0x28, 0x28);
    }
    return blueGrey();
}

ScoutingNotice ScoutingNotice::confirmation(const AppLocalizations& texts, int shirtNumber, Skill skill,
                                            Evaluation evaluation)
{
    return {Kind::confirmation, ScoutingTexts::actionLine(texts, shirtNumber, skill, evaluation),
            ratingColor(evaluation), Qt::white, true, kConfirmationDuration, true};
}

ScoutingNotice ScoutingNotice::pointAdded(const QString& text)
{
    return {Kind::pointAdded, text, blueGrey(), Qt::white, true, kConfirmationDuration, true};
}

ScoutingNotice ScoutingNotice::undone(const QString& text)
{
    return {Kind::undone, text, blueGrey(), undoneOrange(), true, kUndoneDuration, false};
}

ScoutingNotice ScoutingNotice::saveFailed(const AppLocalizations& texts)
{
    return {Kind::saveFailed, texts.scoutSaveFailed(), warningRed(), Qt::white, true, kSaveFailedDuration, false};
}
