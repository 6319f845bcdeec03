#pragma once
// Where the account service is, for the player's client and for a room's server. Options on the
// command line come first; a server also reads its environment, as a service manager sets it;
// the configuration's deployment values come last.

#include <optional>
#include <string>

#include "game/accounts/BackendClient.h"

namespace qm {

struct NetConfig;

struct BackendEndpoint {
    std::string baseUrl;
    std::string pin;  // SHA-256 of the service's certificate in hexadecimal; may be empty
};

// "-backend" and "-backendPin", else the configuration.
BackendEndpoint ClientBackendEndpoint(const NetConfig& net);
// "-backend", "QUILLMARCH_BACKEND", the configuration; "-backendPin", "QUILLMARCH_BACKEND_PIN",
// the configuration. A variable that is set counts even when it is empty.
BackendEndpoint ServerBackendEndpoint(const NetConfig& net);

// A room's own line to the account service: a client for the server's endpoint and the server key
// its posts are signed with, made together once and kept. Without a key nothing is posted.
struct ServerBackend {
    BackendClient client;
    std::optional<std::string> key;
};
ServerBackend MakeServerBackend(const NetConfig& net);

}  // namespace qm
