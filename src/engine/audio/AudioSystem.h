#pragma once
// Sound in the frame loop. One mixer renders every source as the listener hears it; the speakers
// play that mix, and tests or a recorder can take it themselves instead (manual output). Late in
// each frame the listener follows its transform and every source is put in place; at the start of
// each frame the microphones are read. Without a sound device the game runs silently: the mix is
// rendered at the pace of real time and thrown away, so sounds still end when they should.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/EngineSystem.h"

namespace eng {

class AudioBackend;

enum class AudioOutput : uint8_t {
    Speakers,  // the sound device plays the mix (silently paced without one)
    Manual,    // nothing takes the mix but Render: for tests and recorders
};

class AudioSystem final : public EngineSystem {
public:
    static constexpr int k_MixRate = 48000;  // samples per second
    static constexpr int k_MixChannels = 2;  // interleaved, left first

    // Adds sound to the application; nothing (nullptr) in batch mode, which has no sound device.
    static AudioSystem* Install(AudioOutput output = AudioOutput::Speakers);
    // The sound of this process, or nullptr.
    static AudioSystem* Current();

    explicit AudioSystem(AudioOutput output);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool HasMixer() const { return m_Backend != nullptr; }
    bool HasSpeakers() const { return m_Device != 0; }

    // Renders the next frames of the mix (interleaved stereo) and returns how many; with manual
    // output this is the only way the mix advances. 0 without a mixer.
    int Render(std::span<float> interleaved);
    // Hears the mix as the speakers (or the silent pacing) take it, on whichever thread renders:
    // a recorder's way to the game's sound. An empty function removes it; false without a mixer.
    bool SetMixTap(std::function<void(std::span<const float> interleaved)> tap);
    // Puts the listener and every enabled source in place; called late in each frame.
    void Update();

    void OnFrameStart() override;
    void OnLateFrame() override;
    void OnEndOfFrame() override;
    void OnShutdown() override;

private:
    void OpenSpeakers();
    void CloseSpeakers();

    AudioOutput m_Output;
    std::unique_ptr<AudioBackend> m_Backend;
    uint32_t m_Device = 0;         // the sound device playing the mix, 0 for none
    bool m_Paced = false;          // no sound device: the mix is rendered and dropped in real time
    std::vector<float> m_Dropped;  // where the paced mix goes
};

}  // namespace eng
