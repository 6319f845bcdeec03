// Turning what a player types into an address the session can connect to.

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

#include "game/core/TextTrim.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardStatus.h"

namespace qm {
namespace {

struct AddrInfoFree {
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

}  // namespace

ResolvedAddress GameNetwork::Resolve(std::string_view address, uint16_t defaultPort) {
    ResolvedAddress result;
    result.port = defaultPort;
    const std::string_view text = TrimSpace(address);
    if (text.empty()) {
        result.error = "no address";
        return result;
    }
    // Only one colon, not leading, with a number after it names a port; anything else (an IPv6
    // literal, a name with a word after a colon) is looked up whole.
    std::string host(text);
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && std::count(text.begin(), text.end(), ':') == 1) {
        if (const std::optional<uint16_t> port = ShardStatus::ParsePort(text.substr(colon + 1))) {
            result.port = *port;
            host = std::string(text.substr(0, colon));
        }
    }

    in_addr literal{};
    char canonical[INET_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
        inet_ntop(AF_INET, &literal, canonical, sizeof canonical);
        result.ip = canonical;
        return result;
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    const std::unique_ptr<addrinfo, AddrInfoFree> answers(found);
    if (code != 0) {
        result.error = "cannot resolve " + host + ": " + gai_strerror(code);
        return result;
    }
    for (const addrinfo* at = answers.get(); at; at = at->ai_next) {
        if (at->ai_family != AF_INET || !at->ai_addr) continue;
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
        inet_ntop(AF_INET, &ipv4->sin_addr, canonical, sizeof canonical);
        result.ip = canonical;
        return result;
    }
    result.error = host + " has no IPv4 address";
    return result;
}

}  // namespace qm
