#pragma once

#include "platform/cloud/CloudError.h"

// The server refused a write because the account has no room left under one of its
// quotas (its procedures raise "QUOTA_EXCEEDED: ..."): trying again changes nothing
// until the user makes room.
inline bool isQuotaRefusal(const CloudError& error)
{
    return error.kind == CloudError::Kind::server && error.message.contains(QLatin1String("QUOTA_EXCEEDED"));
}
