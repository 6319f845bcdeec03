#pragma once
// A TCP port on loopback that takes connections into its backlog and never answers: a server that
// hangs, for the time-outs of requests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace eng::test {

class SilentListener {
public:
    SilentListener() {
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_Fd < 0 || bind(m_Fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_Fd, 4) != 0 ||
            getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_Port = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (m_Fd >= 0) close(m_Fd);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    uint16_t Port() const { return m_Port; }

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

}  // namespace eng::test
