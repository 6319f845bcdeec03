#pragma once
// A sound to play: samples made in code, read from a wave file, or pulled while it plays (a stream,
// for voice). Clips are shared: a source holds the clip it plays, so a clip lives while it sounds.
// The mixer gets its own copy of the samples the first time the clip plays.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip {
    struct Key {
        explicit Key() = default;
    };

public:
    // Fills the whole span with the next interleaved samples of a stream (silence when it has none).
    // It runs on the thread that renders the mix.
    using Reader = std::function<void(std::span<float> out)>;

    static constexpr int k_LeastRate = 1000;   // samples per second
    static constexpr int k_MostRate = 192000;  // samples per second
    static constexpr int k_MostChannels = 2;   // the mixer takes mono and stereo clips

    // Interleaved samples of full scale 1. Refused (nullptr, with a warning) when the channel count
    // or rate is out of range, the samples are not whole frames, or one of them is not finite.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int rate);
    // `frames` of silence, to be written with SetData (the microphone's loop).
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, int frames, int channels, int rate);
    // A clip of no fixed length whose samples the reader gives while it plays.
    static std::shared_ptr<AudioClip> CreateStream(std::string name, int channels, int rate, Reader reader);
    // A wave file; nullptr with a warning naming the file and the reason when it cannot be used.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);
    // Every wave file in a resource folder and below it, in path order; none when the folder is missing.
    static std::vector<std::shared_ptr<AudioClip>> LoadFolder(std::string_view resourceFolder);

    AudioClip(Key, std::string name, int channels, int rate, std::vector<float> samples, Reader reader);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return m_Name; }
    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }
    // Frames (one sample per channel); 0 for a stream.
    int Frames() const { return static_cast<int>(m_Samples.size()) / m_Channels; }
    double Length() const { return double(Frames()) / m_Rate; }
    bool IsStream() const { return static_cast<bool>(m_Reader); }
    std::span<const float> Samples() const { return m_Samples; }
    const Reader& StreamReader() const { return m_Reader; }

    // Copies interleaved samples from frame `offset` on, wrapping at the end of the clip as a loop
    // does. False (nothing copied) for a stream, an empty clip or a span that is not whole frames.
    bool GetData(std::span<float> out, int offset) const;
    // Writes from frame `offset` on, wrapping likewise; non-finite samples are written as 0.
    bool SetData(std::span<const float> in, int offset);

    // The mixer's copy of the samples, made or refreshed on demand; 0 without a mixer.
    uint32_t MixerBuffer() const;

private:
    std::string m_Name;
    int m_Channels;
    int m_Rate;
    std::vector<float> m_Samples;
    Reader m_Reader;
    mutable uint32_t m_Buffer = 0;
    mutable uint64_t m_BufferGeneration = 0;  // which opening of the mixer made m_Buffer
    mutable bool m_Stale = true;              // the samples changed since the copy was made
};

}  // namespace eng
