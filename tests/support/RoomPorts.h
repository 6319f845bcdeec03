#pragma once
// Free UDP ports for rooms on loopback: a run of consecutive game ports whose status ports (the
// same run moved by the status offset) are free as well, found by binding them all for a moment.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/net/UdpSocket.h"

namespace eng::test {

// The first game port of `count` consecutive rooms whose game and status ports are all free.
inline std::optional<uint16_t> FreeRoomPorts(int count, uint16_t statusOffset) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        UdpSocket probe;
        if (!probe.Bind("0.0.0.0", 0)) return std::nullopt;
        const int base = probe.LocalPort();
        probe.Close();
        if (base + count - 1 + statusOffset > 65535) continue;
        std::vector<UdpSocket> held;
        bool free = true;
        for (int i = 0; i < count && free; ++i) {
            for (const int port : {base + i, base + i + statusOffset}) {
                UdpSocket socket;
                free = free && socket.Bind("0.0.0.0", static_cast<uint16_t>(port));
                held.push_back(std::move(socket));
            }
        }
        if (free) return static_cast<uint16_t>(base);
    }
    return std::nullopt;
}

}  // namespace eng::test
