// The control socket: the test listens, the runtime connects when its instance is made, takes the
// test's lines whenever the game polls or waits, and answers with lines of its own.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "ScriptedRuntime.h"

namespace scripted {
namespace {

// -1 means no test is connected; PollControl and Say then return at once.
int s_Socket = -1;
// Received bytes not yet applied. A stream may cut a line anywhere, so an unfinished tail waits
// here for the next poll.
std::string s_Pending;

// Any name but left or right means the head.
Device DeviceOf(const std::string& name) {
    if (name == "left") return LeftHand;
    if (name == "right") return RightHand;
    return Head;
}

// Carries out one line: a command word, then its arguments parted by spaces.
void Apply(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    State& s = Get();
    if (command == "pose") {
        std::string device;
        Pose pose;
        // No turn, which stands if the line ends after the position.
        float qx = 0, qy = 0, qz = 0, qw = 1;
        in >> device >> pose.position.x >> pose.position.y >> pose.position.z >> qx >> qy >> qz >> qw;
        // The line gives x y z w but glm's constructor takes w first. Normalizing makes rounded
        // decimals a unit rotation again.
        pose.rotation = glm::normalize(glm::quat(qw, qx, qy, qz));
        // The whole Pose is replaced below, so the flag is carried over: moving a lost device does
        // not find it.
        pose.tracked = s.devices[DeviceOf(device)].tracked;
        s.devices[DeviceOf(device)] = pose;
    } else if (command == "lose" || command == "find") {
        std::string device;
        in >> device;
        s.devices[DeviceOf(device)].tracked = command == "find";
    } else if (command == "input") {
        std::string path;
        float value = 0.0f;
        in >> path >> value;
        // Holds until another input line names the same path.
        s.inputs[path] = value;
    } else if (command == "capture") {
        in >> s.captureFolder;
    } else if (command == "unfocus") {
        if (s.sessionState == XR_SESSION_STATE_FOCUSED) QueueState(XR_SESSION_STATE_VISIBLE);
    } else if (command == "focus") {
        if (s.sessionState == XR_SESSION_STATE_VISIBLE) QueueState(XR_SESSION_STATE_FOCUSED);
    } else if (command == "recentre") {
        QueueRecentre();
    } else if (command == "stop") {
        // A session that has not begun has no states to walk down.
        if (!s.begun) return;
        s.exitAfterEnd = true;
        // The states are queued in the order OpenXR sets for leaving; a session that is only
        // visible skips the first step.
        if (s.sessionState == XR_SESSION_STATE_FOCUSED) QueueState(XR_SESSION_STATE_VISIBLE);
        QueueState(XR_SESSION_STATE_SYNCHRONIZED);
        QueueState(XR_SESSION_STATE_STOPPING);
    } else if (command == "lost") {
        s.lostSession = true;
        QueueState(XR_SESSION_STATE_LOSS_PENDING);
    } else if (command == "sync") {
        // Answered by xrEndFrame with a "synced" line.
        s.syncAsked = true;
    } else {
        Say("unknown " + command);
    }
}

}  // namespace

// Without the environment variable the runtime runs with no test attached. A second instance keeps
// the first one's connection.
void ConnectControl() {
    if (s_Socket >= 0) return;
    const char* path = std::getenv("QUILLMARCH_XR_CONTROL");
    if (!path || !*path) return;
    s_Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (connect(s_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(s_Socket);
        // Back to -1, so that a later instance tries again.
        s_Socket = -1;
        return;
    }
    // Set after connecting, so connect itself may block but the recv in PollControl cannot hold up
    // the game.
    fcntl(s_Socket, F_SETFL, fcntl(s_Socket, F_GETFL) | O_NONBLOCK);
}

void PollControl() {
    if (s_Socket < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = recv(s_Socket, buffer, sizeof buffer, 0);
        // Ends on an empty socket as well as on a closed one; lines already received are still
        // applied.
        if (got <= 0) break;
        s_Pending.append(buffer, static_cast<size_t>(got));
    }
    size_t end = 0;
    // With "lose left\nfi" pending, "lose left" is applied and "fi" stays.
    while ((end = s_Pending.find('\n')) != std::string::npos) {
        const std::string line = s_Pending.substr(0, end);
        s_Pending.erase(0, end + 1);
        if (!line.empty()) Apply(line);
    }
}

void Say(const std::string& line) {
    if (s_Socket < 0) return;
    const std::string text = line + "\n";
    size_t sent = 0;
    while (sent < text.size()) {
        // A send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a test that
        // has hung up into an error return instead of a SIGPIPE that would end the game.
        const ssize_t n = send(s_Socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
    }
}

}  // namespace scripted
