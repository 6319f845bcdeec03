#pragma once
// The real program as a child process, for end-to-end tests: its standard output and error are
// read as whole lines, and the test waits on what it says or on its exit, each with a deadline.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::test {

class ChildProcess {
public:
    // Starts `program` with the arguments; both output streams go to one line reader.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();  // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_Pid > 0; }
    // The child's process id, for reading what the system knows of it.
    pid_t Pid() const { return m_Pid; }
    // Reads until a line containing the text has come, or the deadline passes.
    bool WaitForLine(std::string_view text, double timeoutSeconds);
    void Signal(int signal) const;
    // The exit code once the child has exited on its own, or none (killed by a signal, or still
    // running at the deadline).
    std::optional<int> WaitForExit(double timeoutSeconds);
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    // Reads what is there, waiting at most the given time for something to arrive.
    bool ReadSome(double timeoutSeconds);

    pid_t m_Pid = -1;
    int m_Output = -1;
    bool m_Exited = false;
    std::string m_Partial;
    std::vector<std::string> m_Lines;
};

}  // namespace eng::test
