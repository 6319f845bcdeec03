// The training dummy: it keeps a lone player company and leaves when a second one arrives.

#include <vector>

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/session/GameSession.h"
#include "game/session/rulings/SpawnRules.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

// Checks on unscaled time, at most once per k_DummyCheckEvery: after a check at 10.0 s, calls
// before 10.2 s return at once. The next check is counted from now, so a long frame causes one
// check and no backlog.
void GameSession::DummyRule() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_NextDummyCheck) return;
    m_NextDummyCheck = now + k_DummyCheckEvery;
    const bool wanted =
        SpawnRules::DummyWanted(m_ForceDummy, m_NoDummy, GameConfig::Instance().net.autoDummy, HumanCount());
    if (wanted && !HasDummy()) {
        SpawnOrCycleDummy(0);
    } else if (!wanted && m_Dummy) {
        RemoveDummy();
    }
}

void GameSession::SpawnOrCycleDummy(int32_t nearSlot) {
    if (!IsServer()) return;
    if (NetworkPlayer* dummy = m_Dummy.Get()) {
        // With a dummy present, a call steps through the four modes instead of spawning: 0, 1, 2,
        // 3, then (3 + 1) % 4 gives 0 again. DummyMode is kept outside the dummy, so the next one
        // starts in the mode last chosen.
        DummyMode = static_cast<ScriptedPoseSource::Mode>((static_cast<int>(DummyMode) + 1) % 4);
        if (ScriptedPoseSource* source = dummy->Object().GetComponent<ScriptedPoseSource>()) source->SetMode(DummyMode);
        eng::LogInfo("[Quillmarch] Dummy mode: {}", SpawnRules::ModeName(static_cast<uint8_t>(DummyMode)));
        return;
    }
    // Slots collapse to two: 0 or less gives 0, while 1 or 5 gives 1.
    const int32_t slot = nearSlot > 0 ? 1 : 0;
    eng::Vec3 position;
    float yaw = 0.0f;
    Place(Spawn(slot, true), position, yaw);
    NetworkPlayer* dummy = CreatePlayer(position, yaw, slot, true);
    if (!dummy) return;
    dummy->DisplayName.Set(PlayerName::From(SpawnRules::k_DummyName));
    SessionOf()->Spawn(*dummy->Entity(), eng::k_ServerClientId);
    m_Dummy = dummy;
    if (ScriptedPoseSource* source = dummy->Object().GetComponent<ScriptedPoseSource>()) source->SetMode(DummyMode);
    SpawnLoadout(*dummy, eng::k_ServerClientId, "sword", "shield");
    eng::LogInfo("[Quillmarch] Training dummy spawned beside menu {}", slot + 1);
}

void GameSession::RemoveDummy() {
    NetworkPlayer* dummy = m_Dummy.Get();
    eng::NetSession* session = SessionOf();
    if (!dummy || !session || !session->IsServer()) {
        // A reference whose player has gone is cleared; with a live dummy but no serving session
        // it is kept, so a later call can still remove it.
        if (!dummy) m_Dummy = nullptr;
        return;
    }
    // The dummy's items by their player id, so one that has not found its player yet goes too;
    // taken as references first, since each despawn changes the lists.
    std::vector<eng::Ref<NetworkSword>> refs;
    for (NetworkSword* item : NetworkSword::All()) {
        if (item && item->PlayerObjectId.Value() == dummy->NetId()) refs.emplace_back(item);
    }
    for (const eng::Ref<NetworkSword>& ref : refs) {
        NetworkSword* item = ref.Get();
        if (item && item->IsSpawned() && item->Entity()) session->Despawn(*item->Entity(), true);
    }
    // This needs m_Dummy as the key, so it comes before the reference is cleared; a dummy removed
    // while dead then leaves no respawn behind.
    m_RespawnAt.erase(m_Dummy);
    if (dummy->IsSpawned() && dummy->Entity()) session->Despawn(*dummy->Entity(), true);
    m_Dummy = nullptr;
    eng::LogInfo("[Quillmarch] Training dummy removed (a second player is in the room)");
}

}  // namespace qm
