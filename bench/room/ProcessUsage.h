#pragma once
// What the system knows of a running process: the CPU time of all its threads and its resident
// memory, now and at its peak.

#include <sys/types.h>

#include <optional>
#include <string>

namespace qm::bench {

struct ProcessUsage {
    double cpuSeconds = 0.0;  // user and system, every thread
    double residentMb = 0.0;
    double peakResidentMb = 0.0;
};

// None once the process has gone.
std::optional<ProcessUsage> ReadUsage(pid_t pid);

// The line of /proc/<pid>/stat after the command's name, beginning with the state ('Z' once it has
// ended and not yet been waited for); none once the process has gone.
std::optional<std::string> StatAfterName(pid_t pid);

}  // namespace qm::bench
