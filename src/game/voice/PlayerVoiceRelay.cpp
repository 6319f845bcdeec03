/*
 * Carries voice through the server. OnVoiceUp checks a speaker's packet, FindTargets picks the
 * clients in earshot, and the packet goes on to them still encoded under the same sequence number.
 * On the listening side OnVoiceDown hands it to Receive. Muting is decided there, by the
 * listener's own settings, so the server still sends to someone who has muted the speaker.
 */
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"
#include "game/voice/PlayerVoice.h"
#include "game/voice/VoiceSettings.h"

namespace qm {
namespace {

// Where a player hears and is heard from: the head it is shown with, else its object.
eng::Vec3 HearingPoint(const NetworkPlayer& player, const eng::GameObject& fallback) {
    if (player.HasDisplayPose()) return player.DisplayPose().headPos;
    return fallback.GetTransform().Position();
}

}  // namespace

void PlayerVoice::OnVoiceUp(const PackedU16& seq, const VoicePacketArg& packet) {
    if (!IsServer() || !packet.present || CallSender() != OwnerClientId()) return;
    const size_t size = packet.bytes.size();
    if (size < size_t(k_VoiceMinPacketBytes) || size > size_t(MaxPacketBytes)) return;
    if (!HumanSpeaker()) return;
    // Comes after the other checks, so a packet refused by them does not use up the speaker's
    // allowance.
    if (!UnderRateLimit()) return;
    FindTargets();
    if (!m_Targets.empty()) VoiceDownRpc.SendTo(m_Targets, seq, packet);
}

bool PlayerVoice::UnderRateLimit() {
    const double now = eng::Time::UnscaledNow();
    // A fixed window: the first packet after it has run out starts a new one. Refused packets are
    // counted but do not move the start, so the speaker gets through again once the period is
    // over.
    if (m_RatePackets == 0 || now - m_RateWindowStart >= k_RatePeriod) {
        m_RateWindowStart = now;
        m_RatePackets = 0;
    }
    ++m_RatePackets;
    return m_RatePackets <= k_RateLimit;
}

void PlayerVoice::FindTargets() {
    m_Targets.clear();
    m_Targets.reserve(k_TargetsReserve);
    const NetworkPlayer* speaker = player.Get();
    // Needs a resolved player, so OnVoiceUp checks the speaker before it calls here.
    const eng::Vec3 from = HearingPoint(*speaker, Object());
    const bool dedicated = DedicatedServer::Active();
    for (const NetworkPlayer* other : NetworkPlayer::All()) {
        // Every peer of a test or a host lists its players together; only this session's count.
        if (other == speaker || other->Session() != Session() || !other->IsSpawned() || other->IsBot.Value()) continue;
        const eng::ClientId client = other->OwnerClientId();
        if (dedicated && client == eng::k_ServerClientId) continue;
        // The same range is the source's maximum distance in SetupPlayback, so the server and the
        // listener's mix agree on where a voice ends.
        if (eng::Distance(HearingPoint(*other, other->Object()), from) > audibleRange) continue;
        // A client that owns several players in range gets the packet once.
        if (std::find(m_Targets.begin(), m_Targets.end(), client) == m_Targets.end()) m_Targets.push_back(client);
    }
}

void PlayerVoice::OnVoiceDown(const PackedU16& seq, const VoicePacketArg& packet) {
    if (DedicatedServer::Active() || !m_Source.Get()) return;
    if (!packet.present || packet.bytes.size() < size_t(k_VoiceMinPacketBytes)) return;
    const NetworkPlayer* speaker = player.Get();
    if (speaker != nullptr && VoiceSettings::IsMuted(speaker->Name())) return;
    Receive(seq.value, packet.bytes);
}

}  // namespace qm
