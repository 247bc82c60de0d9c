// The calendar event reader and the calendar file.
#include "RecordRoundTrip.h"

#include "logic/calendar/CalendarBackupFile.h"
#include "models/ScheduleEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    const QByteArray text = fuzz::bytes(data, size);
    fuzz::readRecords<ScheduleEvent>(text);
    try {
        // A result of exactly kMaxEvents passes and only a larger one is reported. JsonFormatError
        // counts as a proper refusal, while an exception of another type would escape this
        // function.
        if (CalendarBackupFile::decode(text).size() > CalendarBackupFile::kMaxEvents)
            fuzz::broken("a calendar file gave more events than its cap");
    } catch (const JsonFormatError&) {
    }
    return 0;
}
