// The team record readers: own teams and guest team copies.
#include "RecordRoundTrip.h"

#include "models/GuestTeam.h"
#include "models/TeamProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    const QByteArray text = fuzz::bytes(data, size);
    fuzz::readRecords<TeamProfile>(text);
    fuzz::readRecords<GuestTeam>(text);
    return 0;
}
