#pragma once

#include "platform/cloud/CloudError.h"

#include <algorithm>
#include <initializer_list>

// The server refused a write because the account has no room left under one of its
// quotas (its procedures raise "QUOTA_EXCEEDED: ..."): trying again changes nothing
// until the user makes room.
inline bool isQuotaRefusal(const CloudError& error)
{
    return error.kind == CloudError::Kind::server && error.message.contains(QLatin1String("QUOTA_EXCEEDED"));
}

// A quota refusal of one of the named quotas (the server names the quota in its hint).
inline bool isQuotaRefusal(const CloudError& error, std::initializer_list<QLatin1String> quotas)
{
    return isQuotaRefusal(error) && std::any_of(quotas.begin(), quotas.end(), [&](QLatin1String q) { return error.hint == q; });
}

// The server refused a value as larger than it keeps ("TOO_LARGE: ..."): sending it again
// changes nothing either.
inline bool isSizeRefusal(const CloudError& error)
{
    return error.kind == CloudError::Kind::server && error.message.startsWith(QLatin1String("TOO_LARGE"));
}
