#pragma once

#include <QString>
#include <optional>

class BackendClient;

// How the cloud services reach the backend: the process's client when it was
// initialised (else there is no backend and the services answer as offline), and
// the id of its session user, anonymous users included.
namespace cloudaccess {

BackendClient* client();
// Whether this copy of the application names a cloud server at all (a server that is
// named but cannot be reached, or is named wrongly, counts). Without one, no account,
// sync or followed team can ever work, and the user is told so rather than to sign in.
bool serverSetUp();
std::optional<QString> userId();
// The session user of that client (another device's, in a two-account view).
std::optional<QString> userId(BackendClient& client);

} // namespace cloudaccess
