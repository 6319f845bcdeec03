/*
 * Keeps one list of enabled listeners, shared by the whole process, and works out from it where
 * the scene is heard from. Enabling appends and disabling removes, so a listener that is switched
 * off and on again goes to the back. ListenerState::Current copies the place and filter of the
 * listener that Active picks, which sources and the mixer then read.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

// In order of enabling; the first one hears.
std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

void Forget(AudioListener* listener) {
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

}  // namespace

AudioListener::~AudioListener() { Forget(this); }

void AudioListener::OnEnable() { Listeners().push_back(this); }

void AudioListener::OnDisable() { Forget(this); }

AudioListener* AudioListener::Active() {
    for (AudioListener* listener : Listeners()) {
        if (listener->IsActiveAndEnabled()) return listener;
    }
    return nullptr;
}

ListenerState ListenerState::Current() {
    ListenerState state;
    const AudioListener* listener = AudioListener::Active();
    if (!listener) return state;
    const Transform& transform = listener->GetTransform();
    state.position = transform.Position();
    state.rotation = transform.Rotation();
    // A disabled filter counts as none: the state keeps its defaults, unmuffled at 22000 Hz.
    if (const auto* filter = listener->GetComponent<AudioLowPassFilter>(); filter && filter->IsActiveAndEnabled()) {
        state.muffled = true;
        state.cutoffHz = filter->cutoffFrequency;
    }
    return state;
}

}  // namespace eng
