/*
 * Drives the mixer from the frame loop and connects it to whatever takes the mix. With speakers,
 * SDL calls FillDevice on its own thread to pull samples; without a device, OnEndOfFrame renders
 * and discards them, and with manual output only Render advances the mix. Late in the frame,
 * Update takes one snapshot of the listener and refreshes every enabled source against it. The
 * device must be closed before the mixer is destroyed, because its callback holds a plain pointer
 * to the mixer.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/audio/Microphone.h"
#include "engine/scene/Application.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace eng {
namespace {

constexpr int k_DeviceFrames = 512;          // frames per request of the sound device: about 11 ms
constexpr float k_LongestPacedStep = 0.25f;  // s; a long hitch does not render seconds of silence at once

AudioSystem* s_Current = nullptr;

// Opening ALSA's default device on a machine without a sound card fills standard error with the
// library's complaints; the missing card is plain beforehand.
bool AlsaWithoutCard() {
    const char* driver = SDL_GetCurrentAudioDriver();
    std::error_code error;
    return driver && std::strcmp(driver, "alsa") == 0 && !std::filesystem::exists("/dev/snd", error);
}

// Runs on SDL's audio thread. SDL does not promise a cleared buffer, so it is zeroed first and
// whatever Render leaves unwritten is silence.
void FillDevice(void* user, Uint8* stream, int length) {
    auto* backend = static_cast<AudioBackend*>(user);
    std::span<float> out(reinterpret_cast<float*>(stream), size_t(length) / sizeof(float));
    std::fill(out.begin(), out.end(), 0.0f);
    backend->Render(out);
}

}  // namespace

AudioSystem* AudioSystem::Install(AudioOutput output) {
    if (Application::IsBatchMode()) return nullptr;
    return &static_cast<AudioSystem&>(Application::AddSystem(std::make_unique<AudioSystem>(output)));
}

AudioSystem* AudioSystem::Current() { return s_Current; }

AudioSystem::AudioSystem(AudioOutput output) : m_Output(output), m_Backend(AudioBackend::Open()) {
    // The first system made stays the current one; a later one neither replaces it nor clears it
    // when destroyed.
    if (!s_Current) s_Current = this;
    if (m_Backend && m_Output == AudioOutput::Speakers) OpenSpeakers();
}

AudioSystem::~AudioSystem() {
    CloseSpeakers();
    m_Backend.reset();
    if (s_Current == this) s_Current = nullptr;
}

// Every way out without a device sets m_Paced and undoes a successful SDL_InitSubSystem, so
// CloseSpeakers has to quit the subsystem only when a device is open.
void AudioSystem::OpenSpeakers() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogInfo("Sound: no sound device ({}); playing silently", SDL_GetError());
        m_Paced = true;
        return;
    }
    if (AlsaWithoutCard()) {
        LogInfo("Sound: no sound device (no sound card); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_Paced = true;
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = k_MixRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = k_MixChannels;
    wanted.samples = k_DeviceFrames;
    wanted.callback = &FillDevice;
    wanted.userdata = m_Backend.get();
    // The mix is made in exactly this format, so the device must take it as it is.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        LogInfo("Sound: no sound device ({}); playing silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_Paced = true;
        return;
    }
    m_Device = device;
    // SDL opens devices paused; the callback starts from here.
    SDL_PauseAudioDevice(device, 0);
}

void AudioSystem::CloseSpeakers() {
    if (m_Device == 0) return;
    // Waits for the device's thread to leave the mixer.
    SDL_CloseAudioDevice(m_Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_Device = 0;
}

int AudioSystem::Render(std::span<float> interleaved) {
    std::fill(interleaved.begin(), interleaved.end(), 0.0f);
    return m_Backend ? m_Backend->Render(interleaved) : 0;
}

bool AudioSystem::SetMixTap(std::function<void(std::span<const float> interleaved)> tap) {
    if (!m_Backend) return false;
    m_Backend->SetTap(std::move(tap));
    return true;
}

void AudioSystem::Update() {
    if (!m_Backend) return;
    const ListenerState listener = ListenerState::Current();
    // Set before the sources refresh, because each of them attaches the filter with the gain it
    // has at that moment.
    m_Backend->SetLowPassGain(listener.muffled ? LowPassGainAt5k(listener.cutoffHz) : 1.0f);
    for (AudioSource* source : AudioSource::Enabled()) source->Refresh(listener);
}

void AudioSystem::OnFrameStart() { Microphone::Poll(); }

void AudioSystem::OnLateFrame() { Update(); }

void AudioSystem::OnEndOfFrame() {
    if (!m_Paced || !m_Backend) return;
    // A hitch of 1 s is cut to 0.25 s, which makes 12000 frames or 24000 floats.
    const float seconds = std::clamp(Time::RealDelta(), 0.0f, k_LongestPacedStep);
    const size_t frames = static_cast<size_t>(seconds * k_MixRate);
    m_Dropped.resize(frames * k_MixChannels);
    if (frames > 0) m_Backend->Render(m_Dropped);
}

// The mixer itself stays until destruction, so Render still works after this; only the device and
// the silent pacing end.
void AudioSystem::OnShutdown() {
    CloseSpeakers();
    m_Paced = false;
}

}  // namespace eng
