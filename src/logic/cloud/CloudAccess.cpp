/*
 * Narrows the process-wide backend client to one that is ready for use, so an uninitialised
 * client, a missing session and an empty user id all reach callers as null or nullopt.
 */
#include "logic/cloud/CloudAccess.h"

#include "platform/cloud/BackendClient.h"
#include "platform/cloud/CloudSettings.h"

namespace cloudaccess {

BackendClient* client()
{
    BackendClient& current = BackendClient::current();
    return current.isInitialized() ? &current : nullptr;
}

bool serverSetUp()
{
    // The environment is consulted last, when neither an initialised client nor its settings
    // answer.
    return client() != nullptr || BackendClient::current().settings().configured()
        || CloudSettings::fromEnvironment().configured();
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
