#pragma once
// A non-blocking IPv4 datagram socket, drained by the frame loop: nothing here ever waits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {

struct UdpEndpoint {
    std::string address;  // dotted IPv4 text
    uint16_t port = 0;
};

struct UdpReceived {
    size_t size = 0;         // bytes written into the caller's buffer
    bool truncated = false;  // the datagram was longer than the buffer; the rest is lost
    UdpEndpoint from;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a socket bound to the IPv4 address ("0.0.0.0" for every local address) and port (0
    // lets the system pick one). False with `Error()` set when that fails.
    bool Bind(std::string_view address, uint16_t port);
    void Close();

    bool IsOpen() const { return m_Fd >= 0; }
    // The port the socket is bound to, or 0 when closed.
    uint16_t LocalPort() const { return m_Port; }
    // Why the last call failed.
    const std::string& Error() const { return m_Error; }

    // Sends one datagram; false with `Error()` set when the system refuses it or the address is
    // not an IPv4 address. A full send buffer counts as a failure: the datagram is dropped.
    bool SendTo(const UdpEndpoint& to, std::span<const uint8_t> data);
    bool SendTo(const UdpEndpoint& to, std::string_view text);

    // Whether a datagram is waiting.
    bool Pending() const;
    // Takes one waiting datagram into the buffer; none when nothing is waiting or on an error
    // (`Error()` tells which: empty when simply nothing was there).
    std::optional<UdpReceived> ReceiveFrom(std::span<uint8_t> buffer);

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
    std::string m_Error;
};

}  // namespace eng
