#pragma once
// A plain HTTP server on loopback that answers each path from a script and keeps every request it
// received, so a test can give the client answers the real service never gives (a success without
// a token, an expired sign-in) and see exactly what went over the wire. One connection at a time,
// one request per connection, as the client makes them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm::test {

struct ScriptedAnswer {
    int status = 200;
    std::string body;
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string head;  // the request line and headers as sent
    std::string body;
    bool HasHeader(const std::string& line) const { return head.find("\r\n" + line + "\r\n") != std::string::npos; }
    bool HasHeaderNamed(const std::string& name) const { return head.find("\r\n" + name + ":") != std::string::npos; }
};

class ScriptedHttpServer {
public:
    ScriptedHttpServer() {
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_Fd < 0 || bind(m_Fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_Fd, 8) != 0 ||
            getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~ScriptedHttpServer() {
        m_Stop = true;
        Hold(false);
        if (m_Thread.joinable()) m_Thread.join();
        if (m_Fd >= 0) close(m_Fd);
    }
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    uint16_t Port() const { return m_Port; }

    // Answers for a path, used in turn; the last one stays for every later request.
    void Script(const std::string& path, std::vector<ScriptedAnswer> answers) {
        std::lock_guard lock(m_Mutex);
        m_Script[path] = std::deque<ScriptedAnswer>(answers.begin(), answers.end());
    }
    std::vector<ReceivedRequest> Received() const {
        std::lock_guard lock(m_Mutex);
        return m_Received;
    }
    // While held, requests are read and kept but not answered, so that a test can decide what
    // happens before an answer arrives.
    void Hold(bool held) {
        {
            std::lock_guard lock(m_Mutex);
            m_Held = held;
        }
        m_Released.notify_all();
    }

private:
    void Serve() {
        while (!m_Stop) {
            pollfd waiting{m_Fd, POLLIN, 0};
            constexpr int k_PollMs = 10;  // how soon the server notices it is stopping
            if (poll(&waiting, 1, k_PollMs) <= 0) continue;
            const int connection = accept(m_Fd, nullptr, nullptr);
            if (connection < 0) continue;
            Answer(connection);
            close(connection);
        }
    }

    void Answer(int connection) {
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t bodyLength = 0;
        while (true) {
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) bodyLength = ContentLength(data.substr(0, headEnd));
            }
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) break;
            pollfd waiting{connection, POLLIN, 0};
            constexpr int k_ReadMs = 5000;  // a client that stops sending is given up on
            if (poll(&waiting, 1, k_ReadMs) <= 0) return;
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            data.append(buffer, static_cast<size_t>(got));
        }
        ReceivedRequest request;
        request.head = data.substr(0, headEnd + 2);
        request.body = data.substr(headEnd + 4, bodyLength);
        const size_t space = request.head.find(' ');
        const size_t secondSpace = request.head.find(' ', space + 1);
        request.method = request.head.substr(0, space);
        request.path = request.head.substr(space + 1, secondSpace - space - 1);

        ScriptedAnswer answer{404, R"({"error":"not scripted"})"};
        {
            std::unique_lock lock(m_Mutex);
            m_Received.push_back(request);
            m_Released.wait(lock, [this] { return !m_Held || m_Stop; });
            auto it = m_Script.find(request.path);
            if (it != m_Script.end() && !it->second.empty()) {
                answer = it->second.front();
                if (it->second.size() > 1) it->second.pop_front();
            }
        }
        const std::string reply =
            "HTTP/1.1 " + std::to_string(answer.status) +
            " Scripted\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(answer.body.size()) +
            "\r\nConnection: close\r\n\r\n" + answer.body;
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    static size_t ContentLength(const std::string& head) {
        // curl writes the header name in this case.
        const std::string name = "\r\nContent-Length: ";
        const size_t at = head.find(name);
        if (at == std::string::npos) return 0;
        return static_cast<size_t>(std::stoul(head.substr(at + name.size())));
    }

    int m_Fd = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    bool m_Held = false;
    std::condition_variable m_Released;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::map<std::string, std::deque<ScriptedAnswer>> m_Script;
    std::vector<ReceivedRequest> m_Received;
};

}  // namespace qm::test
