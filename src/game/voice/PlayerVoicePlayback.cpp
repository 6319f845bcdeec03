/*
 * Plays a speaker's voice from a source placed at the mouth. Receive checks the order of packets
 * and passes their frames to DecodeInto, which fills the ring that the streamed clip reads from.
 * UpdatePlayback starts and stops the source by how much the ring holds. SetupPlayback has to run
 * before UpdatePlayback, since it makes the decoder, the ring and the source. Hear turns samples
 * into mouth loudness and brightness, both for decoded frames and for the local frames that
 * capture hands it.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/voice/PlayerVoice.h"
#include "game/voice/VoiceSettings.h"

namespace qm {
namespace {

constexpr float k_FullScale = 32768.0f;      // 16-bit full scale
constexpr float k_MouthBrightFollow = 0.5f;  // share of the way the brightness moves per decoded frame

}  // namespace

void PlayerVoice::SetupPlayback() {
    eng::Transform* parent = &Object().GetTransform();
    if (const NetworkPlayer* speaker = player.Get()) {
        if (const AvatarView* view = speaker->avatar.Get()) {
            // Without a player, a view or a head bone the voice stays on this component's own
            // object.
            if (eng::Transform* head = view->BoneTransform(Bone::Head)) parent = head;
        }
    }
    eng::GameObject& mouth = eng::GameObject::Create("Voice", parent);
    mouth.GetTransform().SetLocalPosition(eng::Vec3(0.0f, -k_MouthDown, k_MouthForward));
    auto& source = mouth.AddComponent<eng::AudioSource>();
    source.spatialBlend = 1.0f;
    source.rollOff = eng::RollOff::Linear;
    source.minDistance = fullVolumeRange;
    source.maxDistance = audibleRange;
    source.spread = k_SourceSpread;
    source.loop = true;
    source.playOnStart = false;

    m_Dec = eng::VoiceDecoder::Create(OutRate, 1);
    m_DecBuf.assign(size_t(k_DecodeSamples), 0);
    m_Ring = std::make_shared<VoiceRing>();
    // The reader holds the ring, not this component: the mixer may pull once more after it is gone.
    source.clip = eng::AudioClip::CreateStream("Voice_" + std::to_string(OwnerClientId()), 1, OutRate,
                                               [ring = m_Ring](std::span<float> out) { ring->Read(out); });
    m_Source = source;
}

void PlayerVoice::Receive(uint16_t seq, std::span<const uint8_t> packet) {
    // Stamped before the checks, so a repeated or refused packet also puts off the end of the
    // burst.
    m_LastHeard = eng::Time::Now();
    if (packet.empty() || packet[0] == 0 || packet[0] > k_VoiceMaxFrames) return;
    const VoiceSequenceStep step = StepVoiceSequence(m_LastSeq, seq);
    if (!step.accept) return;
    // Fills the gap before this packet's own frames. Going from packet 10 to 12 loses one packet,
    // so 2 frames are made up; from 10 to 15 it would be 8, but the cap holds it to 4.
    for (int i = 0; i < step.concealFrames; ++i) DecodeInto({});
    m_LastSeq = seq;
    for (const std::span<const uint8_t> frame : VoicePacketFrames(packet)) DecodeInto(frame);
}

void PlayerVoice::DecodeInto(std::span<const uint8_t> frame) {
    if (!m_Dec || !m_Ring) return;
    // An empty frame stands for a lost one, which the decoder makes up from what came before.
    const int decoded = m_Dec->Decode(frame, std::span<int16_t>(m_DecBuf.data(), size_t(k_DecodedFrame)));
    if (decoded <= 0) return;
    const std::span<const int16_t> samples(m_DecBuf.data(), size_t(decoded));
    // Made-up frames are played but do not move the mouth. The volume is applied only on the way
    // into the ring, so the mouth looks the same at any volume setting.
    if (!frame.empty()) Hear(samples, OutRate);
    m_Ring->Append(samples, VoiceSettings::Volume());
}

void PlayerVoice::UpdatePlayback() {
    eng::AudioSource* source = m_Source.Get();
    const int buffered = m_Ring->Count();
    // Playback waits for a small reserve, so that packets arriving unevenly do not leave holes at
    // the start of a burst.
    if (!m_Playing && buffered >= k_StartBuffered) {
        m_Playing = true;
        if (!source->IsPlaying()) source->Play();
    }
    // The ring must be empty as well as the line quiet, or the tail of the last word would be cut
    // off.
    if (m_Playing && eng::Time::Now() - m_LastHeard > k_StopAfterSilence && buffered == 0) {
        // The burst is over: the next one starts afresh, with no history of this one.
        source->Stop();
        m_Playing = false;
        // With -1 the next packet is accepted whatever its number, and nothing is concealed before
        // it.
        m_LastSeq = -1;
        if (m_Dec) m_Dec->Reset();
    }
    const NetworkPlayer* speaker = player.Get();
    source->mute = speaker != nullptr && speaker->Dismember->neck.IsCut();
}

void PlayerVoice::Hear(std::span<const int16_t> samples, int rate) {
    const size_t n = samples.size();
    if (n < size_t(k_MouthLeastSamples)) return;
    double sum = 0.0;
    int crossings = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += double(samples[i]) * samples[i];
        if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    const auto rms = static_cast<float>(std::sqrt(sum / double(n))) / k_FullScale;
    const float level = std::pow(std::clamp(rms / k_MouthLevelScale, 0.0f, 1.0f), k_MouthLevelPower);
    // Scaled to a second, so that different rates compare: 40 sign changes in 960 samples at 48000
    // Hz and 40 in 320 at 16000 Hz both give 2000.
    const float perSecond = float(rate) * float(crossings) / float(n);
    const float bright = std::clamp((perSecond - k_MouthBrightFloor) / k_MouthBrightSpan, 0.0f, 1.0f);
    m_MouthBright += (bright - m_MouthBright) * k_MouthBrightFollow;
    // The higher of the two wins, so a soft frame does not pull the mouth shut at once.
    m_MouthLevel = std::max(level, MouthLevel());
    m_MouthAt = eng::Time::Now();
}

}  // namespace qm
