/*
 * Picks an icon by comparing the phase word exactly, case included, so "pesi", "Pesi " and an
 * empty text all end at the label outline.
 */
#include "logic/training/PhaseIcon.h"

AppIconKind PhaseIcon::of(const QString& phase)
{
    if (phase == u"Riscaldamento")
        return AppIconKind::flame;
    if (phase == u"Allungamento" || phase == u"Stretching")
        return AppIconKind::selfImprovement;
    if (phase == u"Tecnico")
        return AppIconKind::volleyball;
    if (phase == u"Fisico")
        return AppIconKind::runner;
    if (phase == u"Tattica")
        return AppIconKind::schema;
    if (phase == u"Gioco")
        return AppIconKind::people;
    if (phase == u"Pesi")
        return AppIconKind::dumbbell;
    return AppIconKind::labelOutline;
}
