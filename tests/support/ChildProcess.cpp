/*
 * Starts a program with its output on a pipe and turns the bytes that arrive into lines.
 * WaitForLine and WaitForExit both pull data through ReadSome, which cuts it into m_Lines and
 * keeps an unfinished tail in m_Partial. An m_Output of -1 means that the pipe has ended, and
 * m_Exited that the child has been reaped, after which its process id is no longer signalled.
 */
#include "ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace eng::test {
namespace {

double SecondsLeft(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
}

std::chrono::steady_clock::time_point DeadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

constexpr int k_ChunksAtDeadline = 16;  // reads of up to 4 KiB each, a full pipe's worth

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must not change or go away before execv
    // has used them.
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    m_Pid = fork();
    if (m_Pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, which a plain exit would run and flush a second time.
        _exit(127);
    }
    // The parent has to drop its own write end, or read would never report the end of the output.
    close(pipeEnds[1]);
    m_Output = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (m_Pid > 0 && !m_Exited) {
        kill(m_Pid, SIGKILL);
        // Collects the killed child so that it does not remain as a zombie.
        waitpid(m_Pid, nullptr, 0);
    }
    if (m_Output >= 0) close(m_Output);
}

bool ChildProcess::ReadSome(double timeoutSeconds) {
    if (m_Output < 0) return false;
    pollfd wanted{m_Output, POLLIN, 0};
    // The extra millisecond makes up for the fraction lost in the cast: 0.0004 s waits 1 ms
    // instead of 0, which keeps callers from spinning just before their deadline.
    const int waitMs = timeoutSeconds > 0 ? static_cast<int>(timeoutSeconds * 1000) + 1 : 0;
    if (poll(&wanted, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(m_Output, buffer, sizeof buffer);
    if (got <= 0) {
        close(m_Output);
        m_Output = -1;
        // A last line without a newline still counts once the output ends.
        if (!m_Partial.empty()) m_Lines.push_back(std::move(m_Partial));
        m_Partial.clear();
        return false;
    }
    m_Partial.append(buffer, static_cast<size_t>(got));
    // One read may hold several lines or part of one: "ab\ncd" stores "ab" and keeps "cd" for the
    // next read.
    for (size_t end = m_Partial.find('\n'); end != std::string::npos; end = m_Partial.find('\n')) {
        m_Lines.push_back(m_Partial.substr(0, end));
        m_Partial.erase(0, end + 1);
    }
    return true;
}

bool ChildProcess::WaitForLine(std::string_view text, double timeoutSeconds) {
    const auto deadline = DeadlineIn(timeoutSeconds);
    // The search starts at the first line ever read, so text that came before this call is found
    // at once.
    size_t checked = 0;
    for (bool last = false;;) {
        for (; checked < m_Lines.size(); ++checked) {
            if (m_Lines[checked].find(text) != std::string::npos) return true;
        }
        if (last || m_Output < 0) return false;
        const double left = SecondsLeft(deadline);
        if (left > 0) {
            ReadSome(left);
            continue;
        }
        // At the deadline what has already come is still taken, so that a wait of no time reads the
        // pipe instead of leaving it to fill until the child blocks on its own output.
        last = true;
        // The limit keeps a child that never stops writing from holding the test here. The outer
        // loop then checks the new lines once more before giving up.
        for (int chunk = 0; chunk < k_ChunksAtDeadline && ReadSome(0.0); ++chunk) {
        }
    }
}

void ChildProcess::Signal(int signal) const {
    if (m_Pid > 0 && !m_Exited) kill(m_Pid, signal);
}

std::optional<int> ChildProcess::WaitForExit(double timeoutSeconds) {
    if (m_Pid <= 0) return std::nullopt;
    const auto deadline = DeadlineIn(timeoutSeconds);
    // Read to the end of its output first: the pipe closes when the child has gone.
    while (m_Output >= 0 && SecondsLeft(deadline) > 0) ReadSome(SecondsLeft(deadline));
    int status = 0;
    if (m_Output >= 0 || waitpid(m_Pid, &status, 0) != m_Pid) return std::nullopt;
    m_Exited = true;
    // A child ended by a signal has no exit code to give.
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace eng::test
