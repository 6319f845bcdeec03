/*
 * Settles the service's URL and pin by nesting fallbacks: each lookup is handed the next source's
 * value as its default. The server's variant puts the environment between the two sources the
 * client uses, and MakeServerBackend pairs a client built from that result with the server key.
 */
#include "game/accounts/BackendEndpoint.h"

#include <cstdlib>

#include "game/accounts/ServerAccounts.h"
#include "game/config/NetConfig.h"
#include "game/core/CommandLine.h"

namespace qm {
namespace {

// The variable's value when it is set, empty or not; else the fallback.
std::string EnvironmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

}  // namespace

BackendEndpoint ClientBackendEndpoint(const NetConfig& net) {
    BackendEndpoint endpoint;
    endpoint.baseUrl = CommandLine::Get("-backend", net.backendUrl);
    endpoint.pin = CommandLine::Get("-backendPin", net.backendCertSha256);
    return endpoint;
}

BackendEndpoint ServerBackendEndpoint(const NetConfig& net) {
    BackendEndpoint endpoint;
    // An exported but empty variable hides net.backendUrl; with no option given, the client then
    // has no base URL and its requests fail at once.
    endpoint.baseUrl = CommandLine::Get("-backend", EnvironmentOr("QUILLMARCH_BACKEND", net.backendUrl));
    endpoint.pin = CommandLine::Get("-backendPin", EnvironmentOr("QUILLMARCH_BACKEND_PIN", net.backendCertSha256));
    return endpoint;
}

ServerBackend MakeServerBackend(const NetConfig& net) {
    const BackendEndpoint endpoint = ServerBackendEndpoint(net);
    return ServerBackend{BackendClient(endpoint.baseUrl, endpoint.pin), ServerAccounts::ServerKey()};
}

}  // namespace qm
