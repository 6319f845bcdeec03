/*
 * Records microphones into short looping clips, one capture per device name. Start opens a sound
 * card through OpenAL, or accepts a fed device whose samples the program supplies itself, and
 * returns the clip being written. Poll, called at the start of each frame, moves what the cards
 * have gathered into their loops, and Feed does the same for fed devices; both go through Append,
 * which advances the write position. All state sits in one shared object that a process reset
 * closes and empties.
 */
#include "engine/audio/Microphone.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

constexpr int k_LongestLoop = 10;       // s; a capture loop is a short ring, not a recording
// At 48000 Hz this asks for room for 24000 samples.
constexpr int k_CardBufferDivisor = 2;  // the sound card holds half a second between polls

struct FedDevice {
    std::string name;
    MicrophoneCaps caps;
};

// Owns its open card by plain pointer with no destructor, so CloseCard must run before a capture
// is dropped.
struct Capture {
    std::string device;
    ALCdevice* card = nullptr;  // none for a fed microphone
    std::shared_ptr<AudioClip> loop;
    int position = 0;
    std::vector<int16_t> raw;
    std::vector<float> samples;
};

struct MicrophoneState {
    std::vector<FedDevice> fed;
    std::optional<std::vector<std::string>> cards;  // asked for once: asking the sound system is slow and noisy
    std::vector<Capture> captures;
    // Cards that would not open: asking again would only fill standard error each time.
    std::vector<std::string> failed;
};

MicrophoneState& State() {
    static MicrophoneState state;
    return state;
}

void CloseCard(Capture& capture) {
    if (!capture.card) return;
    alcCaptureStop(capture.card);
    alcCaptureCloseDevice(capture.card);
    capture.card = nullptr;
}

// Cards are closed first, as replacing the state would lose their handles. The list of cards and
// the failed ones are forgotten too, so the next use asks the sound system again.
void ResetMicrophones() {
    MicrophoneState& state = State();
    for (Capture& capture : state.captures) CloseCard(capture);
    state = MicrophoneState{};
}

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&ResetMicrophones);
    return true;
}();

const std::vector<std::string>& Cards() {
    MicrophoneState& state = State();
    if (!state.cards) {
        // Filled before asking, so that a system which cannot list its devices is remembered as
        // having no cards and is not asked again.
        state.cards.emplace();
        if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
            // A list of names, each ended by a zero, the whole ended by a second zero.
            for (const ALCchar* name = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER); name && *name;
                 name += std::char_traits<char>::length(name) + 1)
                state.cards->emplace_back(name);
        }
    }
    return *state.cards;
}

const FedDevice* FindFed(std::string_view name) {
    for (const FedDevice& device : State().fed) {
        if (device.name == name) return &device;
    }
    return nullptr;
}

Capture* FindCapture(std::string_view name) {
    for (Capture& capture : State().captures) {
        if (capture.device == name) return &capture;
    }
    return nullptr;
}

// The position wraps at the end of the loop: in a loop of 48000 frames, 2000 samples written at
// 47000 leave it at 1000. The sum is made in 64 bits so that a large block cannot overflow it.
void Append(Capture& capture, std::span<const float> samples) {
    capture.loop->SetData(samples, capture.position);
    capture.position =
        static_cast<int>((capture.position + static_cast<int64_t>(samples.size())) % capture.loop->Frames());
}

}  // namespace

std::vector<std::string> Microphone::Devices() {
    std::vector<std::string> names;
    for (const FedDevice& device : State().fed) names.push_back(device.name);
    const auto& failed = State().failed;
    for (const std::string& card : Cards()) {
        if (std::find(failed.begin(), failed.end(), card) == failed.end()) names.push_back(card);
    }
    return names;
}

MicrophoneCaps Microphone::Caps(std::string_view device) {
    if (const FedDevice* fed = FindFed(device)) return fed->caps;
    return {};  // the sound system converts any rate
}

std::shared_ptr<AudioClip> Microphone::Start(std::string_view device, int seconds, int rate) {
    // Any running capture of this device ends first, even if the new one is then refused. This
    // keeps the names in the capture list unique.
    End(device);
    if (seconds < 1 || seconds > k_LongestLoop) {
        LogWarning("Microphone '{}' not started: a loop of {} s", device, seconds);
        return nullptr;
    }
    const FedDevice* fed = FindFed(device);
    const auto& failed = State().failed;
    // A fed device hides a card of the same name, and starting one never asks the sound system for
    // its cards.
    const bool isCard = !fed && std::find(Cards().begin(), Cards().end(), device) != Cards().end() &&
                        std::find(failed.begin(), failed.end(), device) == failed.end();
    if (!fed && !isCard) {
        LogWarning("Microphone '{}' not started: no such device", device);
        return nullptr;
    }
    const MicrophoneCaps caps = Caps(device);
    // Both limits at 0 stand for any rate, as Caps returns for a card.
    const bool anyRate = caps.minRate == 0 && caps.maxRate == 0;
    if (!anyRate && (rate < caps.minRate || rate > caps.maxRate)) {
        LogWarning("Microphone '{}' not started: it does not take {} Hz", device, rate);
        return nullptr;
    }
    std::shared_ptr<AudioClip> loop =
        AudioClip::CreateSilent(fmt::format("Microphone {}", device), seconds * rate, 1, rate);
    if (!loop) return nullptr;
    Capture capture;
    capture.device = std::string(device);
    // The caller and the capture share the clip: it fills while the caller holds it, and outlives
    // End in the caller's hands.
    capture.loop = loop;
    if (isCard) {
        // A string_view need not end in a zero, which the OpenAL call requires, hence the copy.
        const std::string name(device);
        capture.card = alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(rate), AL_FORMAT_MONO16,
                                            rate / k_CardBufferDivisor);
        if (!capture.card) {
            LogWarning("Microphone '{}' could not be opened; it is left out from now on", device);
            State().failed.push_back(name);
            return nullptr;
        }
        alcCaptureStart(capture.card);
    }
    // Added only once everything has succeeded, so each listed capture has a loop, and one without
    // a card is a fed device.
    State().captures.push_back(std::move(capture));
    return loop;
}

void Microphone::End(std::string_view device) {
    auto& captures = State().captures;
    for (auto it = captures.begin(); it != captures.end(); ++it) {
        if (it->device != device) continue;
        CloseCard(*it);
        captures.erase(it);
        return;
    }
}

bool Microphone::IsRecording(std::string_view device) { return FindCapture(device) != nullptr; }

int Microphone::Position(std::string_view device) {
    const Capture* capture = FindCapture(device);
    return capture ? capture->position : -1;
}

void Microphone::Poll() {
    for (Capture& capture : State().captures) {
        if (!capture.card) continue;
        ALCint available = 0;
        alcGetIntegerv(capture.card, ALC_CAPTURE_SAMPLES, 1, &available);
        // Nothing has arrived since the last poll.
        if (available <= 0) continue;
        capture.raw.resize(size_t(available));
        alcCaptureSamples(capture.card, capture.raw.data(), available);
        capture.samples.resize(size_t(available));
        // Scales 16-bit samples to the range from -1 to just under 1: -32768 becomes -1 and 16384
        // becomes 0.5.
        std::transform(capture.raw.begin(), capture.raw.end(), capture.samples.begin(),
                       [](int16_t s) { return float(s) / 32768.0f; });
        Append(capture, capture.samples);
    }
}

// A name already fed is ignored and keeps its first caps.
void Microphone::AddFedDevice(std::string name, MicrophoneCaps caps) {
    if (FindFed(name)) return;
    State().fed.push_back(FedDevice{std::move(name), caps});
}

bool Microphone::Feed(std::string_view device, std::span<const float> samples) {
    Capture* capture = FindCapture(device);
    // Samples are taken only while a fed device is recording; a capture from a card is filled by
    // Poll alone.
    if (!capture || capture->card) return false;
    Append(*capture, samples);
    return true;
}

}  // namespace eng
