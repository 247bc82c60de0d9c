#include "logic/cloud/CloudAccess.h"

#include "platform/cloud/BackendClient.h"

namespace cloudaccess {

BackendClient* client()
{
    BackendClient& current = BackendClient::current();
    return current.isInitialized() ? &current : nullptr;
}

std::optional<QString> userId()
{
    BackendClient* backend = client();
    return backend ? userId(*backend) : std::nullopt;
}

std::optional<QString> userId(BackendClient& backend)
{
    if (!backend.isInitialized())
        return std::nullopt;
    const auto user = backend.sessionUser();
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

} // namespace cloudaccess
