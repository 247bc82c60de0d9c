// The training sheet and exercise catalog readers, and the exercise file import.
#include "RecordRoundTrip.h"

#include "logic/training/CatalogImport.h"
#include "models/ExerciseCatalogItem.h"
#include "models/TrainingSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    const QByteArray text = fuzz::bytes(data, size);
    fuzz::readRecords<TrainingSheet>(text);
    fuzz::readRecords<ExerciseCatalogItem>(text);
    if (const auto preview = CatalogImport::parseBytes(text, {}); preview && preview->items.size() > preview->found)
        fuzz::broken("an exercise file gave more exercises than it named");
    return 0;
}
