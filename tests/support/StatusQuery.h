#pragma once
// Asks a room's status port as the matchmaker does, from a socket of its own on loopback, and
// waits a little for the one answer.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/net/UdpSocket.h"

namespace eng::test {

inline constexpr double k_StatusAnswerWait = 5.0;  // s

inline std::optional<std::string> AskStatus(uint16_t statusPort, std::string_view query) {
    UdpSocket socket;
    if (!socket.Bind("127.0.0.1", 0)) return std::nullopt;
    socket.SendTo(UdpEndpoint{"127.0.0.1", statusPort}, query);
    std::array<uint8_t, 512> buffer{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_StatusAnswerWait);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto received = socket.ReceiveFrom(buffer)) {
            return std::string(reinterpret_cast<const char*>(buffer.data()), received->size);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

}  // namespace eng::test
