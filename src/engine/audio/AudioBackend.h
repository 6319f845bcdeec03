#pragma once
// The mixer: OpenAL Soft's loopback device, which renders the mix into memory on request. The
// speakers, the tests and any recorder all take the mix from Render, so they hear the same thing.
// Only the audio folder sees this header.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace eng {

class AudioClip;

// A source that plays a stream: the mixer keeps its queue of buffers filled from the clip's reader
// right before each render, and starts it again if it ran dry.
struct StreamFeed {
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip;
    std::vector<ALuint> buffers;  // all the buffers made for this stream
    std::vector<ALuint> free;     // those not queued
    std::vector<float> scratch;
};

class AudioBackend {
public:
    static constexpr int k_Rate = 48000;  // samples per second of the mix
    static constexpr int k_Channels = 2;  // the mix is stereo, left first

    // Opens the loopback device; nullptr (with an error line) when the library cannot.
    static std::unique_ptr<AudioBackend> Open();
    // The open mixer, or nullptr.
    static AudioBackend* Live();
    // Counts openings, so that a buffer or source made by an earlier mixer is known as gone.
    static uint64_t Generation();

    ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // Renders the next frames of the mix, interleaved; returns the frames rendered. Any thread.
    int Render(std::span<float> interleaved);
    // Hears every frame of the mix as it is rendered, on the rendering thread; it must be quick.
    // An empty function removes it. Returns once no render is still inside the old listener.
    using MixTap = std::function<void(std::span<const float> interleaved)>;
    void SetTap(MixTap tap);

    ALuint LowPassFilter() const { return m_Filter; }
    bool HasFilters() const { return m_Filter != 0; }
    void SetLowPassGain(float gainAt5k);

    void AddStream(StreamFeed& feed);
    void RemoveStream(StreamFeed& feed);

private:
    AudioBackend() = default;
    void Feed(StreamFeed& feed, int mixFrames);

    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    ALuint m_Filter = 0;
    std::mutex m_RenderLock;
    std::mutex m_StreamLock;  // taken inside m_RenderLock, never the other way round
    std::vector<StreamFeed*> m_Streams;
    MixTap m_Tap;  // under m_RenderLock
};

}  // namespace eng
