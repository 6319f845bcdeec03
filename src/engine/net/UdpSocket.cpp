/*
 * Wraps one IPv4 UDP descriptor that is opened by Bind and owned by a single UdpSocket at a time.
 * A descriptor of -1 means closed, and sending, receiving and Pending check for it before any
 * system call. Bind, SendTo and ReceiveFrom clear the stored error first, so the text left
 * afterwards belongs to the latest of those calls.
 */
#include "engine/net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace eng {

namespace {

// Reads errno, so it has to run before any other call that could change it.
std::string SystemError(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// Accepts numeric dotted addresses only and looks up no host names. The copy supplies the
// terminating zero that inet_pton needs and a string_view may lack.
std::optional<sockaddr_in> ToAddress(std::string_view address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    const std::string text(address);
    if (inet_pton(AF_INET, text.c_str(), &result.sin_addr) != 1) return std::nullopt;
    return result;
}

}  // namespace

UdpSocket::~UdpSocket() { Close(); }

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : m_Fd(std::exchange(other.m_Fd, -1)), m_Port(std::exchange(other.m_Port, 0)), m_Error(std::move(other.m_Error)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this test, assigning a socket to itself would close it.
    if (this != &other) {
        Close();
        m_Fd = std::exchange(other.m_Fd, -1);
        m_Port = std::exchange(other.m_Port, 0);
        m_Error = std::move(other.m_Error);
    }
    return *this;
}

bool UdpSocket::Bind(std::string_view address, uint16_t port) {
    // The old socket goes first, so a failed Bind leaves the object closed; the members are set
    // only once every step has succeeded.
    Close();
    m_Error.clear();
    const std::optional<sockaddr_in> local = ToAddress(address, port);
    if (!local) {
        m_Error = "not an IPv4 address: " + std::string(address);
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_Error = SystemError("socket");
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&*local), sizeof *local) != 0) {
        // The message is built before close, which may overwrite errno.
        m_Error = SystemError("bind");
        close(fd);
        return false;
    }
    // Asks for the actual port, since a request for port 0 leaves the choice to the system.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        m_Error = SystemError("getsockname");
        close(fd);
        return false;
    }
    m_Fd = fd;
    m_Port = ntohs(bound.sin_port);
    return true;
}

void UdpSocket::Close() {
    if (m_Fd >= 0) close(m_Fd);
    m_Fd = -1;
    m_Port = 0;
}

bool UdpSocket::SendTo(const UdpEndpoint& to, std::span<const uint8_t> data) {
    m_Error.clear();
    if (m_Fd < 0) {
        m_Error = "socket is closed";
        return false;
    }
    const std::optional<sockaddr_in> remote = ToAddress(to.address, to.port);
    if (!remote) {
        m_Error = "not an IPv4 address: " + to.address;
        return false;
    }
    // A datagram is sent whole or not at all, so a result of zero or more needs no comparison with
    // the size.
    const ssize_t sent = sendto(m_Fd, data.data(), data.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&*remote), sizeof *remote);
    if (sent < 0) {
        m_Error = SystemError("sendto");
        return false;
    }
    return true;
}

bool UdpSocket::SendTo(const UdpEndpoint& to, std::string_view text) {
    return SendTo(to, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool UdpSocket::Pending() const {
    if (m_Fd < 0) return false;
    pollfd wanted{m_Fd, POLLIN, 0};
    // A timeout of 0 makes poll return at once.
    return poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN) != 0;
}

std::optional<UdpReceived> UdpSocket::ReceiveFrom(std::span<uint8_t> buffer) {
    m_Error.clear();
    if (m_Fd < 0) {
        m_Error = "socket is closed";
        return std::nullopt;
    }
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
    // MSG_TRUNC makes the answer the datagram's whole length, so a cut datagram is known as such.
    const ssize_t got =
        recvfrom(m_Fd, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&remote), &length);
    if (got < 0) {
        // These two codes only mean that nothing is waiting, so the error stays empty.
        if (errno != EAGAIN && errno != EWOULDBLOCK) m_Error = SystemError("recvfrom");
        return std::nullopt;
    }
    UdpReceived received;
    // A 700-byte datagram read into a 512-byte buffer gives `got` 700, so `truncated` is set and
    // `size` is 512. An empty datagram gives 0 and still returns a result with its sender.
    received.truncated = static_cast<size_t>(got) > buffer.size();
    received.size = received.truncated ? buffer.size() : static_cast<size_t>(got);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &remote.sin_addr, text, sizeof text);
    received.from.address = text;
    received.from.port = ntohs(remote.sin_port);
    return received;
}

}  // namespace eng
