/*
 * Sends each line to the registered captures and then, unless one of them is quiet, to the
 * console. One mutex guards the list of captures and the output; each capture has another for its
 * own lines, taken second.
 */
#include "engine/system/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

}  // namespace

void Log(LogLevel level, std::string_view line) {
    std::lock_guard lock(SinkMutex());
    // One quiet capture is enough to silence the console, even when others around it are not
    // quiet.
    bool quiet = false;
    for (LogCapture* capture : Captures()) {
        capture->Add(level, line);
        quiet = quiet || capture->m_Quiet;
    }
    if (quiet) return;
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::string whole(line);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), out);
    std::fflush(out);
}

LogCapture::LogCapture(bool quiet) : m_Quiet(quiet) {
    std::lock_guard lock(SinkMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    // Waiting for the sink mutex means no Log call is still adding to this capture when its
    // members go.
    std::lock_guard lock(SinkMutex());
    auto& captures = Captures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view line) {
    std::lock_guard lock(m_Mutex);
    m_Lines.push_back({level, std::string(line)});
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(m_Mutex);
    return m_Lines;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Lines.begin(), m_Lines.end(), [text](const LogLine& line) {
        return line.text.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Lines.clear();
}

}  // namespace eng
