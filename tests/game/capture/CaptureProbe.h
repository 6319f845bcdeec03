#pragma once
// What the video tools say about a finished file: each stream's kind and length.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/ChildProcess.h"

namespace qm::test {

struct ProbedVideo {
    std::optional<double> video;  // s, the picture stream's length
    std::optional<double> sound;  // s
};

inline ProbedVideo ProbeVideo(const std::filesystem::path& file) {
    ProbedVideo probed;
    eng::test::ChildProcess probe("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,duration",
                                                       "-of", "csv=p=0", file.string()});
    if (!probe.Started() || probe.WaitForExit(60.0) != 0) return probed;
    for (const std::string& line : probe.Lines()) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        const double seconds = std::atof(line.c_str() + comma + 1);
        if (line.compare(0, comma, "video") == 0) probed.video = seconds;
        if (line.compare(0, comma, "audio") == 0) probed.sound = seconds;
    }
    return probed;
}

}  // namespace qm::test
