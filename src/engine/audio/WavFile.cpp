/*
 * Turns RIFF wave bytes into interleaved floats and writes floats back as 16-bit PCM. ReadWav
 * loads the whole file and hands it to ParseWav, which walks the chunks, remembers the format and
 * converts the first data chunk it meets, ignoring whatever follows. Every refusal goes through
 * Fail, so callers check ok before using the data. Multi-byte integers are put together and taken
 * apart byte by byte, lowest first, which also avoids unaligned reads.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/math/Scalar.h"

namespace eng {
namespace {

constexpr uint16_t k_FormatPcm = 1;
constexpr uint16_t k_FormatFloat = 3;
constexpr uint16_t k_FormatExtensible = 0xFFFE;
constexpr int k_MostChannels = 8;
constexpr size_t k_ChunkHeader = 8;  // bytes: tag and length

uint32_t ReadU32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t ReadU16(const unsigned char* at) { return uint16_t(at[0] | at[1] << 8); }

// Leaves ok false and the data empty, so a refusal never carries half-read samples.
WavReadResult Fail(std::string reason) {
    WavReadResult result;
    result.error = std::move(reason);
    return result;
}

// Integers are divided by the size of their most negative value: 16-bit -32768 gives -1 and 32767
// about 0.99997. `bits` must already be a size ParseWav admits, because the default case reads
// four bytes.
float DecodeSample(const unsigned char* at, int bits, bool isFloat) {
    if (isFloat) {
        float value = 0.0f;
        std::memcpy(&value, at, sizeof value);  // the file is little-endian, as every machine we run on
        // A value that is not finite becomes silence; finite ones beyond full scale are kept as
        // they are.
        return IsFinite(value) ? value : 0.0f;
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 255 about 0.992.
            return (float(at[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(ReadU16(at))) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word so that shifting back down copies the
            // sign: FF FF FF becomes 0xFFFFFF00, then -1.
            const int32_t value = int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 24) >> 8;
            return float(value) / 8388608.0f;
        }
        default:
            return float(double(int32_t(ReadU32(at))) / 2147483648.0);
    }
}

void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

WavReadResult ParseWav(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail("not a RIFF wave file");
    int channels = 0, rate = 0, bits = 0;
    uint16_t format = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + k_ChunkHeader <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const size_t length = ReadU32(chunk + 4);
        const size_t body = at + k_ChunkHeader;
        // The loop condition keeps `body` within the file, so this subtraction cannot wrap; adding
        // length to body instead could where size_t is 32 bits.
        if (length > bytes.size() - body) return Fail("a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return Fail("the format chunk is too short");
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
            // The extensible form holds its real format code 24 bytes into the chunk body, hence
            // the need for 26 bytes.
            if (format == k_FormatExtensible && length >= 26) format = ReadU16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail("the samples come before their format");
            const bool isFloat = format == k_FormatFloat;
            if (format != k_FormatPcm && !isFloat) return Fail("the samples are compressed");
            if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return Fail("unsupported sample size");
            if (channels < 1 || channels > k_MostChannels || rate <= 0)
                return Fail("meaningless channel count or rate");
            const size_t frameBytes = size_t(bits / 8) * size_t(channels);
            // Rounds down, dropping a partial last frame: 10 bytes of 16-bit stereo make 2 frames
            // of 4 bytes.
            const size_t frames = length / frameBytes;
            WavReadResult result;
            result.ok = true;
            result.data.channels = channels;
            result.data.rate = rate;
            result.data.samples.resize(frames * size_t(channels));
            for (size_t i = 0; i < result.data.samples.size(); ++i)
                result.data.samples[i] = DecodeSample(bytes.data() + body + i * size_t(bits / 8), bits, isFloat);
            return result;
        }
        // A body of 5 bytes is followed by one pad byte that its length does not count; without
        // the step every later tag would be read one byte off.
        at = body + length + (length & 1);  // chunks are padded to even lengths
    }
    return Fail("no samples in the file");
}

WavReadResult ReadWav(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail("cannot be opened");
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseWav(bytes);
}

bool WriteWav(const std::filesystem::path& path, std::span<const float> samples, int channels, int rate) {
    if (channels < 1 || channels > k_MostChannels || rate <= 0 || samples.size() % size_t(channels) != 0) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts what follows the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header. 16-bit data has an even length, so no pad byte is needed.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, k_FormatPcm);
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(rate));
    PutU32(out, static_cast<uint32_t>(rate * channels * 2));
    PutU16(out, static_cast<uint16_t>(channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (const float sample : samples) {
        // Clamping keeps the rounded value within 16 bits. Scaling by 32767 maps 1 to 32767 and -1
        // to -32767; ParseWav divides by 32768, so full scale reads back slightly below 1.
        const float clamped = IsFinite(sample) ? Clamp(sample, -1.0f, 1.0f) : 0.0f;
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace eng
