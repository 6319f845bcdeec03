/*
 * Keeps one networked prop per entry alive while this peer is the server. OnFrame throttles the
 * work and passes to Check, which sets everything out on its first run and afterwards looks for
 * missing props and an empty room; both lead to Make. `entries`, m_Live and m_GoneAt are matched
 * by index and sized on that first run, so `entries` must not change length while serving. Losing
 * the server role drops m_Live, which makes the next start set the room out afresh.
 */
#include "game/phys/PropSpawner.h"

#include "engine/math/Rotation.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/phys/NetworkProp.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/GameSession.h"

namespace qm {

int PropSpawner::Count() const {
    if (!m_Live) return 0;
    int count = 0;
    for (const eng::Ref<NetworkProp>& prop : *m_Live) {
        if (const NetworkProp* p = prop.Get(); p && p->IsSpawned()) ++count;
    }
    return count;
}

// Height is ignored, so a head far above the spot still blocks it. Offsets of 0.9 and 0.7 m give
// 1.30, under 1.44, so the spot is taken; 1.0 and 0.8 m give 1.64 and it is free.
bool PropSpawner::SpotFree(eng::Vec3 position) {
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        if (!player->IsSpawned() || player->IsDead() || !player->HasDisplayPose()) continue;
        const eng::Vec3 head = player->DisplayPose().headPos;
        const float dx = head.x - position.x;
        const float dz = head.z - position.z;
        if (dx * dx + dz * dz < k_SpotClear * k_SpotClear) return false;
    }
    return true;
}

void PropSpawner::OnFrame() {
    const eng::NetSession* session = eng::NetSession::Current();
    if (!session || !session->IsServer()) {
        m_Live.reset();
        return;
    }
    const double now = eng::Time::UnscaledNow();
    if (now < m_NextCheck) return;
    m_NextCheck = now + k_CheckEvery;
    Check(now);
}

void PropSpawner::Check(double now) {
    if (!m_Live) {
        m_Live.emplace(entries.size());
        m_GoneAt.assign(entries.size(), 0.0);
        m_EmptySince = -1.0;
        m_Untidy = false;
        for (size_t i = 0; i < entries.size(); ++i) Make(i);
        if (!entries.empty()) eng::LogInfo("[Quillmarch] {0} loose things set out in the room", Count());
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const NetworkProp* prop = (*m_Live)[i].Get();
        if (prop && prop->IsSpawned() && !prop->Broken()) continue;
        // The first check that misses a prop only starts its clock. Make sets the clock back to 0
        // even when it fails, so a failed remake waits the full remakeAfter again.
        if (m_GoneAt[i] <= 0.0) {
            m_GoneAt[i] = now;
            m_Untidy = true;
        } else if (now - m_GoneAt[i] >= static_cast<double>(remakeAfter) && SpotFree(entries[i].position)) {
            Make(i);
        }
    }
    if (GameSession::HumanCount() > 0) {
        m_EmptySince = -1.0;
        m_Untidy = true;
        return;
    }
    // Counts from the first check that found no humans. If that is at 100 s, the default tidyAfter
    // resets the props at 120 s.
    if (m_EmptySince < 0.0) m_EmptySince = now;
    if (!m_Untidy || now - m_EmptySince < static_cast<double>(tidyAfter)) return;
    m_Untidy = false;
    eng::NetSession* session = eng::NetSession::Current();
    for (size_t i = 0; i < entries.size(); ++i) {
        NetworkProp* prop = (*m_Live)[i].Get();
        eng::NetEntity* entity = prop ? prop->Entity() : nullptr;
        if (entity && prop->IsSpawned() && session) session->Despawn(*entity, true);
        Make(i);
    }
}

// Fills one slot, or leaves it empty on failure. The slot is written only after a successful
// spawn, so Check treats a failed prop as missing.
void PropSpawner::Make(size_t index) {
    m_GoneAt[index] = 0.0;
    (*m_Live)[index] = nullptr;
    const Entry& entry = entries[index];
    eng::NetSession* session = eng::NetSession::Current();
    if (entry.prop.empty() || !session) return;
    const eng::Quat turn = eng::AngleAxis(entry.yaw, eng::k_Up);
    eng::NetEntity* entity = session->Instantiate(entry.prop, entry.position, turn);
    NetworkProp* prop = entity ? entity->Object().GetComponentInChildren<NetworkProp>(true) : nullptr;
    if (!prop) {
        eng::LogError("[Quillmarch] {0} is not a room prop: it lacks a network object or a NetworkProp", entry.prop);
        if (entity) eng::Scene::Destroy(entity->Object());
        return;
    }
    // Set before spawning, so that a prop does not vanish along with a client that came to own it.
    entity->SetDestroyWithOwner(false);
    if (!session->Spawn(*entity)) {
        eng::Scene::Destroy(entity->Object());
        return;
    }
    (*m_Live)[index] = prop;
}

}  // namespace qm
