#pragma once
// A UDP relay for network tests: clients send to its port, it passes each datagram on to the server
// (one upstream socket per client, so the server sees each as its own peer) and the answers back,
// losing, repeating and delaying datagrams on the way. Random delays put datagrams out of order.
// It runs on the test's thread: Pump moves whatever has arrived and whatever is due. Delays are
// told on the wall clock, or on a clock the test hands it, such as a room's game clock.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace eng::test {

struct RelayFaults {
    double dropChance = 0;       // share of datagrams lost, each way
    double duplicateChance = 0;  // share of datagrams sent twice
    double minDelay = 0;         // s added to each datagram
    double maxDelay = 0;         // s; delays are drawn evenly between the two
};

class UdpRelay {
public:
    // Listens on `listenPort` of loopback (a free one when 0) and passes datagrams to the server's
    // port on loopback.
    UdpRelay(uint16_t serverPort, RelayFaults faults, uint32_t seed = 1, uint16_t listenPort = 0);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    bool Ok() const { return m_Listen >= 0; }
    uint16_t Port() const { return m_Port; }
    void SetFaults(RelayFaults faults) { m_Faults = faults; }
    // Seconds on the clock the delays are counted on from now on.
    void SetClock(std::function<double()> now) { m_Now = std::move(now); }
    void Pump();

    uint64_t Passed() const { return m_Passed; }
    uint64_t Dropped() const { return m_Dropped; }
    uint64_t Duplicated() const { return m_Duplicated; }

private:
    struct Pending {
        double due;  // s on the relay's clock
        int socket;
        sockaddr_in to;
        std::vector<uint8_t> data;
    };
    struct Client {
        sockaddr_in address;
        int upstream;
    };

    void Schedule(int socket, const sockaddr_in& to, std::vector<uint8_t> data);
    int UpstreamFor(const sockaddr_in& from);

    RelayFaults m_Faults;
    std::function<double()> m_Now;
    std::mt19937 m_Random;
    int m_Listen = -1;
    uint16_t m_Port = 0;
    sockaddr_in m_Server{};
    std::map<uint64_t, Client> m_Clients;  // by address and port
    std::vector<Pending> m_Pending;
    uint64_t m_Passed = 0;
    uint64_t m_Dropped = 0;
    uint64_t m_Duplicated = 0;
};

}  // namespace eng::test
