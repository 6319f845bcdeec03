#pragma once
// One program of the measured room as a child process. Its output goes to a log file of its own
// rather than a pipe, so that a room logging every hit never stalls on output nobody reads while
// it is being measured; the log is read when a line is waited for and at the end.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ChildProcess.h"

namespace qm::bench {

class RoomProcess {
public:
    // Starts `program` with the arguments; `environment` holds extra "NAME=value" settings.
    RoomProcess(std::string name, std::filesystem::path log, const std::vector<std::string>& environment,
                const std::string& program, const std::vector<std::string>& arguments);

    const std::string& Name() const { return m_Name; }
    const std::filesystem::path& Log() const { return m_Log; }
    pid_t Pid() const { return m_Process.Pid(); }
    // False once the process has ended (or never started).
    bool Running() const;

    // Waits until the log holds a line with the text; false at the deadline or when the process
    // has ended without it.
    bool WaitForLine(std::string_view text, double timeoutSeconds) const;
    size_t CountLines(std::string_view text) const;
    // The last lines of the log, for a failure's message.
    std::string Tail(size_t lines) const;

    // Asks it to stop and waits; kills it when it has not gone by the deadline. The exit code, or
    // none when it had to be killed or died of a signal.
    std::optional<int> Stop(double timeoutSeconds);

private:
    std::vector<std::string> Lines() const;

    std::string m_Name;
    std::filesystem::path m_Log;
    eng::test::ChildProcess m_Process;
};

}  // namespace qm::bench
