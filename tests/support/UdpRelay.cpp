/*
 * Carries datagrams both ways between clients and one server on loopback, through a single queue
 * of pending sends. Pump drains the listening socket and then each client's upstream socket, hands
 * what it read to Schedule, which draws the faults and a due time, and finally sends whatever is
 * due. Nothing moves between calls, so a test has to keep pumping for delayed datagrams to leave.
 */
#include "UdpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace eng::test {

namespace {

constexpr size_t k_MaxDatagram = 65536;  // bytes

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns -1 on failure with nothing left open. The socket must not block, because Pump reads
// until a receive fails and would otherwise hang the test's thread.
int OpenSocket(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0) return -1;
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    any.sin_port = htons(port);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

// The address sits above the 16 port bits, so two clients on one host still get different keys.
// Both stay in network byte order, as the key is only compared.
uint64_t KeyOf(const sockaddr_in& address) {
    return (static_cast<uint64_t>(address.sin_addr.s_addr) << 16) | address.sin_port;
}

}  // namespace

UdpRelay::UdpRelay(uint16_t serverPort, RelayFaults faults, uint32_t seed, uint16_t listenPort)
    : m_Faults(faults), m_Now(WallSeconds), m_Random(seed) {
    m_Server.sin_family = AF_INET;
    m_Server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_Server.sin_port = htons(serverPort);
    m_Listen = OpenSocket(listenPort);
    // Port() then stays 0 and Pump does nothing.
    if (m_Listen < 0) return;
    sockaddr_in bound{};
    socklen_t size = sizeof(bound);
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&bound), &size);
    m_Port = ntohs(bound.sin_port);
}

UdpRelay::~UdpRelay() {
    if (m_Listen >= 0) close(m_Listen);
    for (auto& [key, client] : m_Clients) close(client.upstream);
}

int UdpRelay::UpstreamFor(const sockaddr_in& from) {
    auto it = m_Clients.find(KeyOf(from));
    if (it != m_Clients.end()) return it->second.upstream;
    const int upstream = OpenSocket(0);
    if (upstream < 0) return -1;
    m_Clients[KeyOf(from)] = {from, upstream};
    return upstream;
}

// The loss is drawn first, so a dropped datagram is never counted as duplicated. The draw lies in
// [0, 1): a chance of 0 drops nothing, 1 drops everything.
void UdpRelay::Schedule(int socket, const sockaddr_in& to, std::vector<uint8_t> data) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_Random) < m_Faults.dropChance) {
        ++m_Dropped;
        return;
    }
    const int copies = chance(m_Random) < m_Faults.duplicateChance ? 2 : 1;
    if (copies == 2) ++m_Duplicated;
    for (int i = 0; i < copies; ++i) {
        // The upper bound is raised to the lower when needed: 0.05 and 0 give a fixed 0.05 s. Each
        // copy draws its own delay, so twins can arrive apart.
        std::uniform_real_distribution<double> delay(m_Faults.minDelay, std::max(m_Faults.minDelay, m_Faults.maxDelay));
        m_Pending.push_back({m_Now() + delay(m_Random), socket, to, data});
    }
}

void UdpRelay::Pump() {
    if (m_Listen < 0) return;
    std::vector<uint8_t> buffer(k_MaxDatagram);
    // From clients, toward the server.
    while (true) {
        sockaddr_in from{};
        socklen_t size = sizeof(from);
        const ssize_t got =
            recvfrom(m_Listen, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        // An empty datagram gives 0 and is still relayed.
        if (got < 0) break;
        const int upstream = UpstreamFor(from);
        if (upstream >= 0) Schedule(upstream, m_Server, {buffer.begin(), buffer.begin() + got});
    }
    // From the server, back to each client.
    for (auto& [key, client] : m_Clients) {
        while (true) {
            const ssize_t got = recv(client.upstream, buffer.data(), buffer.size(), 0);
            if (got < 0) break;
            Schedule(m_Listen, client.address, {buffer.begin(), buffer.begin() + got});
        }
    }
    // Read after the receiving, so a datagram without delay leaves within the same call.
    const double now = m_Now();
    std::vector<Pending> later;
    for (Pending& pending : m_Pending) {
        if (pending.due > now) {
            later.push_back(std::move(pending));
            continue;
        }
        // Answers go out through the listening socket, so clients see them come from the port they
        // sent to.
        sendto(pending.socket, pending.data.data(), pending.data.size(), 0,
               reinterpret_cast<const sockaddr*>(&pending.to), sizeof(pending.to));
        ++m_Passed;
    }
    m_Pending = std::move(later);
}

}  // namespace eng::test
