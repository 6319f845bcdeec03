#pragma once
// A virtual X server of the test's own, on a display number it picks itself, stopped with the
// fixture; and the X pointer and keyboard worked from outside the program, as a player's hands
// would, through the X test extension.

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace eng::test {

class VirtualDisplay {
public:
    static constexpr const char* k_Server = "/usr/bin/Xvfb";
    static constexpr const char* k_Input = "/usr/bin/xdotool";

    VirtualDisplay() : m_Server(k_Server, {"-displayfd", "1", "-screen", "0", "1600x900x24", "-nolisten", "tcp"}) {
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

    // Runs the input tool with the arguments on the display in DISPLAY; its output lines, or none
    // when it failed.
    static std::optional<std::vector<std::string>> Input(const std::vector<std::string>& arguments) {
        ChildProcess tool(k_Input, arguments);
        if (!tool.Started()) return std::nullopt;
        if (tool.WaitForExit(10) != 0) return std::nullopt;
        return tool.Lines();
    }

private:
    ChildProcess m_Server;
    std::optional<int> m_Number;
};

}  // namespace eng::test
