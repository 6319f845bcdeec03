#include "room/RoomProcess.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "room/ProcessUsage.h"

namespace qm::bench {
namespace {

constexpr auto k_LogPoll = std::chrono::milliseconds(100);

// The shell hands the process its log and extra settings and then becomes it, so the child's
// process id is the program's own.
constexpr const char* k_Launcher = "log=$1; shift; exec env \"$@\" >\"$log\" 2>&1";

std::vector<std::string> LauncherArguments(const std::filesystem::path& log, const std::vector<std::string>& environment,
                                           const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"-c", k_Launcher, "sh", log.string()};
    all.insert(all.end(), environment.begin(), environment.end());
    all.push_back(program);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

// A process that has ended stays a zombie until it is waited for; one that is gone has no entry.
bool Ended(pid_t pid) {
    const std::optional<std::string> stat = StatAfterName(pid);
    return !stat || stat->empty() || stat->front() == 'Z';
}

}  // namespace

RoomProcess::RoomProcess(std::string name, std::filesystem::path log, const std::vector<std::string>& environment,
                         const std::string& program, const std::vector<std::string>& arguments)
    : m_Name(std::move(name)),
      m_Log(std::move(log)),
      m_Process("/bin/sh", LauncherArguments(m_Log, environment, program, arguments)) {}

bool RoomProcess::Running() const { return m_Process.Started() && !Ended(Pid()); }

std::vector<std::string> RoomProcess::Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(m_Log);
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    return lines;
}

bool RoomProcess::WaitForLine(std::string_view text, double timeoutSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const bool running = Running();
        if (CountLines(text) > 0) return true;
        if (!running || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(k_LogPoll);
    }
}

size_t RoomProcess::CountLines(std::string_view text) const {
    size_t count = 0;
    for (const std::string& line : Lines()) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

std::string RoomProcess::Tail(size_t lines) const {
    const std::vector<std::string> all = Lines();
    std::string tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) tail += "  " + all[i] + "\n";
    return tail;
}

std::optional<int> RoomProcess::Stop(double timeoutSeconds) {
    if (!m_Process.Started()) return std::nullopt;
    m_Process.Signal(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!Ended(Pid()) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(k_LogPoll);
    if (!Ended(Pid())) m_Process.Signal(SIGKILL);
    // Its output went to the log, so the pipe is closed and the wait is for the exit alone.
    return m_Process.WaitForExit(timeoutSeconds);
}

}  // namespace qm::bench
