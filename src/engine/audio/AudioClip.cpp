/*
 * Holds a sound's samples, or a reader that supplies them, and hands stored samples to the mixer
 * on demand. The factories check their input and return nullptr on a refusal, so a clip that comes
 * from them has a valid channel count and rate. SetData changes the samples and marks the mixer's
 * copy stale; the next MixerBuffer call uploads them again. Streams bypass that path: they store
 * no samples, and AudioBackend pulls from their reader during a render.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/WavFile.h"
#include "engine/math/Scalar.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

namespace eng {
namespace {

bool FormatOk(const std::string& name, int channels, int rate) {
    // The factories that build a clip call this before anything else, since the channel count is
    // later used as a divisor and 0 must not get that far.
    if (channels < 1 || channels > AudioClip::k_MostChannels) {
        LogWarning("Audio clip '{}' refused: {} channels", name, channels);
        return false;
    }
    if (rate < AudioClip::k_LeastRate || rate > AudioClip::k_MostRate) {
        LogWarning("Audio clip '{}' refused: rate {} Hz", name, rate);
        return false;
    }
    return true;
}

bool IsWave(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".wav";
}

// The resources are files; a folder of them is found the same way, and never outside the assets.
std::optional<std::filesystem::path> ResourceFolder(std::string_view relativePath) {
    const std::filesystem::path relative(relativePath);
    if (relative.is_absolute()) return std::nullopt;
    for (const auto& part : relative) {
        // A .. part is refused wherever it stands, even in a path such as a/../b that would stay
        // inside the root.
        if (part == "..") return std::nullopt;
    }
    return AssetRoot() / relative;
}

}  // namespace

// Public so that make_shared can call it. Key is private and its constructor explicit, so code
// outside the class can pass neither Key{} nor a bare {} and has to use the factories.
AudioClip::AudioClip(Key, std::string name, int channels, int rate, std::vector<float> samples, Reader reader)
    : m_Name(std::move(name)),
      m_Channels(channels),
      m_Rate(rate),
      m_Samples(std::move(samples)),
      m_Reader(std::move(reader)) {}

AudioClip::~AudioClip() {
    // Once the mixer has closed or another has opened, the id may name nothing or an unrelated
    // buffer, so it is deleted only within the generation that made it.
    if (m_Buffer && AudioBackend::Live() && m_BufferGeneration == AudioBackend::Generation())
        alDeleteBuffers(1, &m_Buffer);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int rate) {
    if (!FormatOk(name, channels, rate)) return nullptr;
    // An empty list passes this check and the next: the result is a clip of 0 frames, for which
    // GetData and SetData return false and MixerBuffer returns 0.
    if (samples.size() % size_t(channels) != 0) {
        LogWarning("Audio clip '{}' refused: {} samples are not whole frames of {} channels", name, samples.size(),
                   channels);
        return nullptr;
    }
    if (!std::all_of(samples.begin(), samples.end(), [](float s) { return IsFinite(s); })) {
        LogWarning("Audio clip '{}' refused: a sample is not a finite number", name);
        return nullptr;
    }
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, rate, std::move(samples), Reader{});
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, int frames, int channels, int rate) {
    if (!FormatOk(name, channels, rate)) return nullptr;
    if (frames <= 0) {
        LogWarning("Audio clip '{}' refused: {} frames", name, frames);
        return nullptr;
    }
    std::vector<float> samples(size_t(frames) * size_t(channels), 0.0f);
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, rate, std::move(samples), Reader{});
}

std::shared_ptr<AudioClip> AudioClip::CreateStream(std::string name, int channels, int rate, Reader reader) {
    if (!FormatOk(name, channels, rate)) return nullptr;
    if (!reader) {
        LogWarning("Audio clip '{}' refused: a stream without a reader", name);
        return nullptr;
    }
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, rate, std::vector<float>{}, std::move(reader));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path) {
    WavReadResult read = ReadWav(path);
    if (!read.ok) {
        LogWarning("Audio file {} refused: {}", path.string(), read.error);
        return nullptr;
    }
    // Going through Create puts a file's data through the same checks as samples made in code.
    return Create(path.stem().string(), std::move(read.data.samples), read.data.channels, read.data.rate);
}

std::vector<std::shared_ptr<AudioClip>> AudioClip::LoadFolder(std::string_view resourceFolder) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    const std::optional<std::filesystem::path> folder = ResourceFolder(resourceFolder);
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(*folder, error)) return clips;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(*folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && IsWave(it->path())) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting keeps the list the same from run to run. A file
    // that Load refuses is left out, which shifts the index of those after it.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (auto clip = Load(file)) clips.push_back(std::move(clip));
    }
    return clips;
}

bool AudioClip::GetData(std::span<float> out, int offset) const {
    const int frames = Frames();
    if (frames == 0 || out.size() % size_t(m_Channels) != 0) return false;
    // Brings offsets of either sign into range: with 100 frames, -30 becomes 70 and 250 becomes
    // 50. A single % would keep the minus sign and index before the start.
    size_t frame = size_t(((offset % frames) + frames) % frames);
    for (size_t i = 0; i < out.size(); i += size_t(m_Channels)) {
        for (int c = 0; c < m_Channels; ++c) out[i + size_t(c)] = m_Samples[frame * size_t(m_Channels) + size_t(c)];
        frame = (frame + 1) % size_t(frames);
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> in, int offset) {
    const int frames = Frames();
    if (frames == 0 || in.size() % size_t(m_Channels) != 0) return false;
    size_t frame = size_t(((offset % frames) + frames) % frames);
    for (size_t i = 0; i < in.size(); i += size_t(m_Channels)) {
        for (int c = 0; c < m_Channels; ++c) {
            const float sample = in[i + size_t(c)];
            m_Samples[frame * size_t(m_Channels) + size_t(c)] = IsFinite(sample) ? sample : 0.0f;
        }
        frame = (frame + 1) % size_t(frames);
    }
    // Nothing is uploaded here, so many small writes cost one upload at the next MixerBuffer call.
    // A source that already plays the old copy keeps its old samples.
    m_Stale = true;
    return true;
}

uint32_t AudioClip::MixerBuffer() const {
    if (!AudioBackend::Live() || IsStream() || m_Samples.empty()) return 0;
    const uint64_t generation = AudioBackend::Generation();
    // The copy is reused when it exists, this mixer made it and the samples are unchanged. An id
    // from an earlier mixer is replaced below without a delete, as it could name an unrelated
    // buffer here.
    if (m_Buffer && m_BufferGeneration == generation && !m_Stale) return m_Buffer;
    if (m_Buffer && m_BufferGeneration == generation) {
        // The new samples get a buffer of their own. The mixer keeps the old one while a source
        // still holds it (the error is cleared), else it goes now.
        alDeleteBuffers(1, &m_Buffer);
        alGetError();
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, m_Channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, m_Samples.data(),
                 static_cast<ALsizei>(m_Samples.size() * sizeof(float)), m_Rate);
    // A refused delete above would otherwise show up here as a failed upload, which is why its
    // error is read first. On failure the clip's fields stay as they were, so a later call tries
    // again.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        LogWarning("Audio clip '{}' could not be given to the mixer", m_Name);
        return 0;
    }
    m_Buffer = buffer;
    m_BufferGeneration = generation;
    m_Stale = false;
    return m_Buffer;
}

}  // namespace eng
