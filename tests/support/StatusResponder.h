#pragma once
// A room's status port answered by the test itself, with figures of its choosing: it stands in
// for rooms that the test cannot fill, and for someone who answers in a room's name.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/net/UdpSocket.h"

namespace eng::test {

class StatusResponder {
public:
    StatusResponder(uint16_t port, int players, int max, int shard, uint16_t gamePort)
        : m_Players(players), m_Max(max), m_Shard(shard), m_GamePort(gamePort) {
        m_Ok = m_Udp.Bind("0.0.0.0", port);
    }

    bool Ok() const { return m_Ok; }
    uint16_t Port() const { return m_Udp.LocalPort(); }
    const std::vector<std::string>& Queries() const { return m_Queries; }

    struct Query {
        std::string text;
        UdpEndpoint from;
        // The query's last field, which a room echoes.
        std::string Nonce() const {
            const size_t bar = text.rfind('|');
            return bar == std::string::npos ? "" : text.substr(bar + 1);
        }
    };

    // Takes the waiting queries without answering them.
    std::vector<Query> Receive() {
        std::vector<Query> queries;
        std::array<uint8_t, 512> buffer{};
        while (true) {
            const auto received = m_Udp.ReceiveFrom(buffer);
            if (!received) return queries;
            queries.push_back(
                {std::string(reinterpret_cast<const char*>(buffer.data()), received->size), received->from});
            m_Queries.push_back(queries.back().text);
        }
    }

    // Answers one query in the protocol's format with this room's figures.
    void Reply(const Query& query, std::string_view protocol) {
        m_Udp.SendTo(query.from, fmt::format("QMA|{}|{}|{}|{}|{}|{}", protocol, query.Nonce(), m_Players, m_Max,
                                             m_Shard, m_GamePort));
    }

    // Answers every waiting query.
    void Answer(std::string_view protocol) {
        for (const Query& query : Receive()) Reply(query, protocol);
    }

    // Sends any text to `to` from this socket.
    void SendTo(const UdpEndpoint& to, std::string_view text) { m_Udp.SendTo(to, text); }

private:
    UdpSocket m_Udp;
    bool m_Ok = false;
    int m_Players;
    int m_Max;
    int m_Shard;
    uint16_t m_GamePort;
    std::vector<std::string> m_Queries;
};

}  // namespace eng::test
