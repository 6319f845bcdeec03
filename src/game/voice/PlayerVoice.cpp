/*
 * Decides, at spawn and again each frame, which part this peer plays for a voice: the owner of a
 * human captures, other peers play back, and a dedicated server does neither here.
 */
#include "game/voice/PlayerVoice.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"

namespace qm {

PlayerVoice::PlayerVoice() = default;

// Covers destruction without a despawn; after a normal despawn StopCapture runs a second time and
// must tolerate that.
PlayerVoice::~PlayerVoice() { StopCapture(); }

bool PlayerVoice::HumanSpeaker() const {
    const NetworkPlayer* speaker = player.Get();
    return speaker != nullptr && !speaker->IsBot.Value();
}

bool PlayerVoice::SpeaksHere() const { return IsOwner() && HumanSpeaker(); }

void PlayerVoice::OnSpawned() {
    // Comes before the role tests, which count a voice without a player as not human.
    if (!player.Get()) player = Object().GetComponent<NetworkPlayer>();
    if (DedicatedServer::Active()) return;
    if (SpeaksHere()) {
        StartCapture();
    } else if (!IsOwner() && HumanSpeaker()) {
        SetupPlayback();
    }
}

void PlayerVoice::OnFrame() {
    if (DedicatedServer::Active() || !IsSpawned()) return;
    if (SpeaksHere()) {
        if (m_Mic) {
            Capture();
        } else if (eng::Time::FrameCount() % k_RetryFrames == 0) {
            StartCapture();
        }
    } else if (m_Source.Get()) {
        UpdatePlayback();
    }
}

void PlayerVoice::OnDespawned() {
    StopCapture();
    // These statics are shared by all voices on this peer; without the test, a remote player's
    // despawn would blank the local meter.
    if (IsOwner()) {
        s_LocalLevel = 0.0f;
        s_LocalTalking = false;
    }
}

eng::AudioSource* PlayerVoice::Source() const { return m_Source.Get(); }

bool PlayerVoice::Talking() const { return eng::Time::Now() - m_LastHeard < k_TalkingFor; }

float PlayerVoice::MouthLevel() const {
    // A level of 0.8 reads 0.6 after 0.05 s; past 0.2 s the factor turns negative, hence the floor
    // at 0.
    const auto faded = static_cast<float>(1.0 - (eng::Time::Now() - m_MouthAt) / k_MouthFade);
    return std::max(0.0f, m_MouthLevel * faded);
}

}  // namespace qm
