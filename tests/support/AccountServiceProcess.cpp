/*
 * Runs the account service as a child process and learns its port and certificate pin from the
 * lines it prints. Start and Restart both go through StartOn, which replaces the child and refills
 * the pin and port that BaseUrl and later restarts rely on. Stopping or killing the child leaves
 * both values in place, so a Restart can ask for the same port and compare.
 */
#include "AccountServiceProcess.h"

#include <signal.h>
#include <stdlib.h>

#include <vector>

namespace eng::test {

namespace {

constexpr std::string_view k_PinLine = "[Quillmarch] Account service certificate pin ";
constexpr std::string_view k_ListenLine = "[Quillmarch] Account service listening on https://127.0.0.1:";

// The text after `prefix` in the first line that starts with it.
std::optional<std::string> After(const std::vector<std::string>& lines, std::string_view prefix) {
    for (const std::string& line : lines) {
        // Searching back from position 0 can match only at the very start, so a prefix further
        // along a line does not count.
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return std::nullopt;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmarch-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place. If it fails the path stays empty, and
    // the destructor then removes nothing.
    if (mkdtemp(pattern.data())) m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
}

AccountServiceProcess::AccountServiceProcess(std::string program, std::filesystem::path dataFolder,
                                             std::string serverKey)
    : m_Program(std::move(program)), m_Data(std::move(dataFolder)), m_Key(std::move(serverKey)) {}

bool AccountServiceProcess::Start(double timeoutSeconds) { return StartOn(0, timeoutSeconds); }

bool AccountServiceProcess::Restart(double timeoutSeconds) {
    // Copied first because StartOn clears both members before it launches. A port of 0 means no
    // start has succeeded yet, so there is nothing to return to.
    const uint16_t port = m_Port;
    const std::string pin = m_Pin;
    return port != 0 && StartOn(port, timeoutSeconds) && m_Port == port && m_Pin == pin;
}

bool AccountServiceProcess::StartOn(uint16_t wanted, double timeoutSeconds) {
    m_Process.reset();
    m_Pin.clear();
    m_Port = 0;
    // The child takes the key from its environment, as a deployed service does.
    if (m_Key.empty()) {
        // Clears a key inherited from the test's own environment, which the child would otherwise
        // pick up.
        unsetenv("QUILLMARCH_SERVER_KEY");
    } else {
        setenv("QUILLMARCH_SERVER_KEY", m_Key.c_str(), 1);
    }
    m_Process = std::make_unique<ChildProcess>(
        m_Program, std::vector<std::string>{"-port", std::to_string(wanted), "-data", m_Data.string()});
    // The environment is shared by the whole process, so the key is dropped once the child has its
    // copy.
    unsetenv("QUILLMARCH_SERVER_KEY");
    if (!m_Process->Started() || !m_Process->WaitForLine(k_ListenLine, timeoutSeconds)) return false;
    // Only the listening line was waited for, so a pin not printed by then fails the start.
    const std::optional<std::string> pin = After(m_Process->Lines(), k_PinLine);
    const std::optional<std::string> port = After(m_Process->Lines(), k_ListenLine);
    if (!pin || !port) return false;
    m_Pin = *pin;
    m_Port = static_cast<uint16_t>(std::stoi(*port));
    return m_Pin.size() == 64 && m_Port != 0;
}

void AccountServiceProcess::KillHard() {
    if (!m_Process) return;
    m_Process->Signal(SIGKILL);
    m_Process->WaitForExit(30);
}

std::optional<int> AccountServiceProcess::Stop(double timeoutSeconds) {
    if (!m_Process) return std::nullopt;
    m_Process->Signal(SIGTERM);
    return m_Process->WaitForExit(timeoutSeconds);
}

std::string AccountServiceProcess::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(m_Port); }

bool AccountServiceProcess::WaitForLine(std::string_view text, double timeoutSeconds) {
    return m_Process && m_Process->WaitForLine(text, timeoutSeconds);
}

bool AccountServiceProcess::NeverSaid(std::string_view text) const {
    if (!m_Process) return true;
    for (const std::string& line : m_Process->Lines()) {
        if (line.find(text) != std::string::npos) return false;
    }
    return true;
}

}  // namespace eng::test
