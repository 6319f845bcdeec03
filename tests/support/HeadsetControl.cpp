/*
 * Drives a scripted headset over a Unix stream socket with newline-ended text commands and
 * replies. The constructor writes the manifest, sets the environment and starts listening, so it
 * must run before the client loads its runtime; Accept then takes the one connection. Commands go
 * out through Send, while replies pile up in m_Lines whenever WaitFor reads, and m_Seen marks how
 * far fresh waits have got. Frames and Capture are each a command followed by such a wait. The
 * waits call the caller's pump so a client on the same thread can keep running.
 */
#include "support/HeadsetControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng::test {
namespace {

using Clock = std::chrono::steady_clock;

// The library path goes into the JSON unescaped, so it must hold no quotes or backslashes. The
// stream closes on return, so the file is complete before the environment names it.
std::string WriteManifest(const std::filesystem::path& folder, const std::string& library) {
    const std::filesystem::path manifest = folder / "scripted_runtime.json";
    std::ofstream out(manifest);
    out << R"({"file_format_version": "1.0.0", "runtime": {"name": "Scripted test runtime", "library_path": ")"
        << library << "\"}}\n";
    return manifest.string();
}

}  // namespace

// Members initialise in declaration order, so m_Folder and m_SocketPath are ready for the rest.
// The comma expression creates the folder before the manifest is written into it, and bind needs
// it too.
HeadsetControl::HeadsetControl(std::filesystem::path folder, const std::string& runtimeLibrary)
    : m_Folder(std::move(folder)),
      m_SocketPath((m_Folder / "control.sock").string()),
      m_Manifest("XR_RUNTIME_JSON",
                 (std::filesystem::create_directories(m_Folder), WriteManifest(m_Folder, runtimeLibrary))),
      m_Layers("XR_ENABLE_API_LAYERS", std::string("XR_APILAYER_LUNARG_core_validation")),
      m_Control("QUILLMARCH_XR_CONTROL", m_SocketPath) {
    m_Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_SocketPath.c_str(), sizeof address.sun_path - 1);
    // A socket file left by an earlier run would make bind fail with the address in use.
    unlink(m_SocketPath.c_str());
    if (bind(m_Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_Listener, 1) != 0) {
        close(m_Listener);
        // Listening() reports the failure through this value.
        m_Listener = -1;
    }
}

HeadsetControl::~HeadsetControl() {
    if (m_Connection >= 0) close(m_Connection);
    if (m_Listener >= 0) close(m_Listener);
    unlink(m_SocketPath.c_str());
}

bool HeadsetControl::Accept(double timeoutSeconds, const std::function<void()>& pump) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // Accepted sockets don't inherit the listener's non-blocking mode, so it is asked for
        // again; Read relies on it to stop when nothing is left. Trying before the deadline check
        // gives even a zero timeout one attempt.
        if (m_Connection < 0) m_Connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (m_Connection >= 0 || Clock::now() >= deadline) break;
        if (pump) pump();
        pollfd wait{m_Listener, POLLIN, 0};
        // Sleeps 1 ms at most when there is a pump to keep running, else 20 ms; a connection wakes
        // it sooner.
        poll(&wait, 1, pump ? 1 : 20);
    }
    return m_Connection >= 0;
}

void HeadsetControl::Send(const std::string& line) {
    if (m_Connection < 0) return;
    const std::string text = line + "\n";
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process. A send may take only part of the text, hence the loop.
        const ssize_t n = send(m_Connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    }
}

void HeadsetControl::Pose(std::string_view device, const RuntimePose& p) {
    std::ostringstream line;
    // Position first, then the quaternion with w last. The stream's default precision keeps six
    // significant digits: 0.1234567 goes out as 0.123457.
    line << "pose " << device << ' ' << p.x << ' ' << p.y << ' ' << p.z << ' ' << p.qx << ' ' << p.qy << ' ' << p.qz
         << ' ' << p.qw;
    Send(line.str());
}

void HeadsetControl::Input(std::string_view path, float value) {
    std::ostringstream line;
    line << "input " << path << ' ' << value;
    Send(line.str());
}

void HeadsetControl::Read() {
    if (m_Connection < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = recv(m_Connection, buffer, sizeof buffer, 0);
        // Ends on an empty socket, an error or a closed connection alike; what came before is
        // still split below.
        if (got <= 0) break;
        m_Partial.append(buffer, static_cast<size_t>(got));
    }
    size_t end = 0;
    // An unfinished line waits in m_Partial: "synced 4\nsyn" yields one line and keeps "syn" for
    // the next read.
    while ((end = m_Partial.find('\n')) != std::string::npos) {
        m_Lines.push_back(m_Partial.substr(0, end));
        m_Partial.erase(0, end + 1);
    }
}

std::optional<std::string> HeadsetControl::WaitFor(std::string_view prefix, double timeoutSeconds,
                                                   const std::function<void()>& pump, bool fresh) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        Read();
        for (size_t i = fresh ? m_Seen : 0; i < m_Lines.size(); ++i) {
            if (m_Lines[i].rfind(prefix, 0) == 0) {
                if (fresh) m_Seen = i + 1;
                return m_Lines[i];
            }
        }
        if (Clock::now() > deadline) return std::nullopt;
        if (pump) pump();
        pollfd wait{m_Connection, POLLIN, 0};
        poll(&wait, 1, pump ? 1 : 20);
    }
}

// Counts only lines already read, and only WaitFor reads, so replies still in the socket are not
// included.
size_t HeadsetControl::Count(std::string_view prefix) const {
    size_t count = 0;
    for (const std::string& line : m_Lines) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// One sync is outstanding at a time and the timeout applies to each: 3 frames at 2 s may take up
// to about 6 s.
bool HeadsetControl::Frames(int frames, double timeoutSeconds, const std::function<void()>& pump) {
    for (int i = 0; i < frames; ++i) {
        Send("sync");
        if (!WaitFor("synced ", timeoutSeconds, pump)) return false;
    }
    return true;
}

std::optional<std::pair<EyeImage, EyeImage>> HeadsetControl::Capture(double timeoutSeconds,
                                                                     const std::function<void()>& pump) {
    // A new number for each capture keeps earlier images from being overwritten.
    const std::filesystem::path folder = m_Folder / ("capture-" + std::to_string(++m_Captures));
    std::filesystem::create_directories(folder);
    Send("capture " + folder.string());
    const std::optional<std::string> line = WaitFor("captured ", timeoutSeconds, pump);
    if (!line) return std::nullopt;
    // The reply is split at whitespace into its keyword and two file paths, so the folder's path
    // must contain no spaces.
    std::istringstream in(*line);
    std::string word, left, right;
    in >> word >> left >> right;
    // An unreadable file gives an empty image, not nullopt, so callers should check the width as
    // well.
    return std::make_pair(ReadPpm(left), ReadPpm(right));
}

EyeImage ReadPpm(const std::filesystem::path& path) {
    EyeImage image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    // Exactly one whitespace byte parts the header from the pixels; leaving it in would shift
    // every channel by one.
    in.get();
    if (magic != "P6" || image.width <= 0 || image.height <= 0) return {};
    // Three bytes a pixel, so a 2 x 2 image takes 12. The buffer starts zeroed, and a file cut
    // short leaves its tail black.
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return image;
}

}  // namespace eng::test
