// The training sheet and exercise catalog readers.
#include "RecordRoundTrip.h"

#include "models/ExerciseCatalogItem.h"
#include "models/TrainingSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    const QByteArray text = fuzz::bytes(data, size);
    fuzz::readRecords<TrainingSheet>(text);
    fuzz::readRecords<ExerciseCatalogItem>(text);
    return 0;
}
