/*
 * Raises one shared counter, then emits changed(), so connected slots already read the new count.
 */
#include "logic/persistence/DataEpoch.h"

DataEpoch* DataEpoch::instance()
{
    static DataEpoch epoch;
    return &epoch;
}

int DataEpoch::changes()
{
    return instance()->changes_;
}

void DataEpoch::bump()
{
    ++instance()->changes_;
    Q_EMIT instance()->changed();
}
