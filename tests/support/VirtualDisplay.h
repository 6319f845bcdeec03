#pragma once
// A private virtual X server for one test; its display number comes back on its standard output.

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "support/ChildProcess.h"

namespace eng::test {

class VirtualDisplay {
public:
    VirtualDisplay()
        : m_Server("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1600x900x24", "-nolisten", "tcp"}) {
        for (int tries = 0; tries < 100 && !m_Number; ++tries) {
            m_Server.WaitForLine("\x01", 0.1);  // reads whatever arrives in that time
            for (const std::string& line : m_Server.Lines()) {
                if (!line.empty() &&
                    std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c); }))
                    m_Number = std::stoi(line);
            }
        }
    }
    ~VirtualDisplay() {
        m_Server.Signal(SIGTERM);
        m_Server.WaitForExit(10);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::optional<std::string> Name() const {
        return m_Number ? std::optional<std::string>(":" + std::to_string(*m_Number)) : std::nullopt;
    }

private:
    ChildProcess m_Server;
    std::optional<int> m_Number;
};

}  // namespace eng::test
