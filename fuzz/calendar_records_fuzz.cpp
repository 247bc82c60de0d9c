// The calendar event reader.
#include "RecordRoundTrip.h"

#include "models/ScheduleEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    fuzz::readRecords<ScheduleEvent>(fuzz::bytes(data, size));
    return 0;
}
