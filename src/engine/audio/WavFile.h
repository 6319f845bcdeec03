#pragma once
// Reading and writing RIFF wave files: 8, 16, 24 and 32-bit integer or 32-bit float samples,
// any number of channels, read into floats of full scale 1. A file that cannot be read gives the
// reason instead.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace eng {

struct WavData {
    int channels = 0;
    int rate = 0;                // samples per second
    std::vector<float> samples;  // interleaved, full scale 1
};

struct WavReadResult {
    bool ok = false;
    std::string error;  // why the file was refused, when it was
    WavData data;
};

WavReadResult ReadWav(const std::filesystem::path& path);
WavReadResult ParseWav(std::span<const unsigned char> bytes);

// Writes 16-bit samples (each clamped to full scale); false when the file cannot be written or the
// format is meaningless (no channels, no rate, a sample count that is not whole frames).
bool WriteWav(const std::filesystem::path& path, std::span<const float> samples, int channels, int rate);

}  // namespace eng
