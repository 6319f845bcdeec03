#pragma once
// The process log. Each line is written whole and flushed at once, so lines of two threads never
// mix and a line survives a crash right after it. Info goes to standard output, warnings and
// errors to standard error; a test can listen to every line.

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel : uint8_t { Info, Warning, Error };

void Log(LogLevel level, std::string_view line);
inline void LogInfo(std::string_view line) { Log(LogLevel::Info, line); }
inline void LogWarning(std::string_view line) { Log(LogLevel::Warning, line); }
inline void LogError(std::string_view line) { Log(LogLevel::Error, line); }

template <class... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
    Log(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    Log(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    Log(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Collects every line logged while it lives (on any thread). Captures nest; the innermost one
// and all outer ones see each line. `quiet` keeps the lines off the console.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // How many lines contain the text.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

private:
    friend void Log(LogLevel, std::string_view);
    void Add(LogLevel level, std::string_view line);

    mutable std::mutex m_Mutex;
    std::vector<LogLine> m_Lines;
    bool m_Quiet;
};

}  // namespace eng
