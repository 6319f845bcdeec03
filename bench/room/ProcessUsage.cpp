#include "room/ProcessUsage.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qm::bench {
namespace {

constexpr double k_KibPerMib = 1024.0;
// Fields of /proc/<pid>/stat, counted from 1 over the whole line: the command's closing parenthesis
// ends field 2, so fields 3 to 13 come before the user time (14) and the system time (15).
constexpr int k_FieldsBeforeUserTime = 11;

std::optional<double> CpuSeconds(pid_t pid) {
    const std::optional<std::string> stat = StatAfterName(pid);
    if (!stat) return std::nullopt;
    std::istringstream fields(*stat);
    std::string skipped;
    for (int i = 0; i < k_FieldsBeforeUserTime; ++i) fields >> skipped;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!(fields >> user >> system)) return std::nullopt;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

std::optional<std::string> StatAfterName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The command may hold spaces and parentheses of its own; its last ')' ends it.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return std::nullopt;
    return line.substr(close + 2);
}

std::optional<ProcessUsage> ReadUsage(pid_t pid) {
    const std::optional<double> cpu = CpuSeconds(pid);
    if (!cpu) return std::nullopt;
    ProcessUsage usage;
    usage.cpuSeconds = *cpu;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        double kib = 0.0;
        if (key == "VmRSS:" && status >> kib) usage.residentMb = kib / k_KibPerMib;
        if (key == "VmHWM:" && status >> kib) usage.peakResidentMb = kib / k_KibPerMib;
        status.ignore(1 << 16, '\n');
    }
    return usage;
}

}  // namespace qm::bench
