/*
 * Opens a loopback mixer and pulls the mix out of it in blocks. Render is the centre: under
 * m_RenderLock it tops up each registered stream through Feed, has OpenAL render the block, then
 * shows the result to the tap. Clips make their own buffers on the current context and compare
 * Generation to tell whether their ids still mean anything. One mixer can be open at a time, and
 * s_Live points to it from the end of Open until its destructor.
 */
#include "engine/audio/AudioBackend.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/math/Scalar.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

constexpr int k_StreamChunk = 960;         // frames per stream buffer: 20 ms at 48 kHz
constexpr int k_MostStreamBuffers = 48;    // a stream keeps at most about a second queued
constexpr float k_MostStreamPitch = 4.0f;  // a faster stream would only drain its reader

AudioBackend* s_Live = nullptr;
// Goes up at opening and again at closing: the first mixer runs as 1, its end makes 2, and the
// next one runs as 3. An id stamped with 1 therefore does not match a later mixer.
std::atomic<uint64_t> s_Generation{0};

}  // namespace

std::unique_ptr<AudioBackend> AudioBackend::Open() {
    if (s_Live) {
        LogError("Sound: the mixer is already open");
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        LogError("Sound: the mixer could not be opened");
        return nullptr;
    }
    if (!alcIsRenderFormatSupportedSOFT(device, k_Rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        LogError("Sound: the mixer cannot render stereo floats at {} Hz", k_Rate);
        alcCloseDevice(device);
        return nullptr;
    }
    // No head-related filtering: speakers and recordings get plain stereo panning.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 k_Rate,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_TRUE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // Until the backend object exists nothing owns the device or the context, so each failure
    // closes by hand what was opened before it.
    if (!context || !alcMakeContextCurrent(context)) {
        LogError("Sound: the mixer's context could not be made");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<AudioBackend> backend(new AudioBackend());
    backend->m_Device = device;
    backend->m_Context = context;
    // The sources work out their own roll-off; the mixer only pans and filters.
    alDistanceModel(AL_NONE);
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
        alGenFilters(1, &backend->m_Filter);
        alFilteri(backend->m_Filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(backend->m_Filter, AL_LOWPASS_GAIN, 1.0f);
        alFilterf(backend->m_Filter, AL_LOWPASS_GAINHF, 1.0f);
        // OpenAL holds an error until it is read, so this one check covers the four calls above.
        // With m_Filter back at 0, HasFilters is false and SetLowPassGain does nothing.
        if (alGetError() != AL_NO_ERROR) {
            LogWarning("Sound: no low-pass filter; muffling is off");
            alDeleteFilters(1, &backend->m_Filter);
            backend->m_Filter = 0;
        }
    }
    s_Live = backend.get();
    ++s_Generation;
    return backend;
}

AudioBackend* AudioBackend::Live() { return s_Live; }

uint64_t AudioBackend::Generation() { return s_Generation.load(); }

AudioBackend::~AudioBackend() {
    {
        // Taking both locks waits for a render in progress on another thread. After that the order
        // matters: the filter goes while the context is still current, the context is released
        // before it is destroyed, and the device closes last.
        std::lock_guard render(m_RenderLock);
        std::lock_guard streams(m_StreamLock);
        m_Streams.clear();
        if (m_Filter) alDeleteFilters(1, &m_Filter);
        // Whatever sources and buffers are left go with the context; those who made them see the
        // generation change and do not touch them again.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_Context);
        alcCloseDevice(m_Device);
    }
    if (s_Live == this) s_Live = nullptr;
    ++s_Generation;
}

void AudioBackend::SetLowPassGain(float gainAt5k) {
    if (!m_Filter) return;
    // A gain that is not finite opens the filter fully. OpenAL copies a filter's settings when it
    // is attached to a source, so set the gain first, then attach.
    alFilterf(m_Filter, AL_LOWPASS_GAINHF, Clamp01(IsFinite(gainAt5k) ? gainAt5k : 1.0f));
}

void AudioBackend::AddStream(StreamFeed& feed) {
    std::lock_guard lock(m_StreamLock);
    if (std::find(m_Streams.begin(), m_Streams.end(), &feed) == m_Streams.end()) m_Streams.push_back(&feed);
}

void AudioBackend::RemoveStream(StreamFeed& feed) {
    // Feed runs under the same lock, so once this returns the mixer no longer touches the feed and
    // its owner may destroy it. A stream's reader must not call this or AddStream: it runs with
    // the lock held and would deadlock.
    std::lock_guard lock(m_StreamLock);
    m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), &feed), m_Streams.end());
}

int AudioBackend::Render(std::span<float> interleaved) {
    const int frames = static_cast<int>(interleaved.size() / k_Channels);
    if (frames <= 0) return 0;
    std::lock_guard render(m_RenderLock);
    {
        std::lock_guard streams(m_StreamLock);
        for (StreamFeed* feed : m_Streams) Feed(*feed, frames);
    }
    alcRenderSamplesSOFT(m_Device, interleaved.data(), frames);
    // The tap runs with m_RenderLock held, so it must not call Render or SetTap.
    if (m_Tap) m_Tap(std::span<const float>(interleaved.data(), size_t(frames) * k_Channels));
    return frames;
}

void AudioBackend::SetTap(MixTap tap) {
    std::lock_guard render(m_RenderLock);
    m_Tap = std::move(tap);
}

void AudioBackend::Feed(StreamFeed& feed, int mixFrames) {
    const AudioClip& clip = *feed.clip;
    ALint processed = 0;
    alGetSourcei(feed.source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers go back to the free list first, so that the queue length and the sample
    // offset read below both count from the oldest buffer still queued.
    for (; processed > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(feed.source, 1, &done);
        feed.free.push_back(done);
    }
    ALint queued = 0, offset = 0;
    ALfloat pitch = 1.0f;
    alGetSourcei(feed.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(feed.source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcef(feed.source, AL_PITCH, &pitch);
    // Enough for this render at the stream's own rate and pitch, and one buffer more.
    const double needed =
        double(mixFrames) * clip.Rate() / k_Rate * std::clamp(pitch, 0.0f, k_MostStreamPitch) + k_StreamChunk;
    // Counted in the clip's own frames, like needed. A render of 480 frames from a 24000 Hz clip
    // at pitch 1 needs 240 + 960 = 1200; from an empty queue the loop adds 960, then 960 more, and
    // stops at 1920.
    double ahead = double(queued) * k_StreamChunk - offset;
    const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
    feed.scratch.resize(size_t(k_StreamChunk) * size_t(clip.Channels()));
    while (ahead < needed) {
        ALuint buffer = 0;
        if (!feed.free.empty()) {
            buffer = feed.free.back();
            feed.free.pop_back();
        } else if (feed.buffers.size() < k_MostStreamBuffers) {
            alGenBuffers(1, &buffer);
            feed.buffers.push_back(buffer);
        } else {
            break;
        }
        // The scratch space still holds the chunk before, so it is cleared in case the reader
        // fills only part of it.
        std::fill(feed.scratch.begin(), feed.scratch.end(), 0.0f);
        clip.StreamReader()(feed.scratch);
        for (float& sample : feed.scratch) {
            if (!IsFinite(sample)) sample = 0.0f;  // one bad sample must not poison the whole mix
        }
        alBufferData(buffer, format, feed.scratch.data(), static_cast<ALsizei>(feed.scratch.size() * sizeof(float)),
                     clip.Rate());
        alSourceQueueBuffers(feed.source, 1, &buffer);
        ahead += k_StreamChunk;
    }
    ALint state = 0;
    alGetSourcei(feed.source, AL_SOURCE_STATE, &state);
    // A stream that ran dry stops; it is meant to be playing, so it starts again.
    if (state != AL_PLAYING) alSourcePlay(feed.source);
}

}  // namespace eng
