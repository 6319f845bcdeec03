// A dead bot's items vanish with it, colliders and all, and come back when it stands up again. An
// item lent out stays in sight until the loan ends.

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

void NetworkSword::UpdateGone() {
    const NetworkPlayer* player = Player();
    if (!player) return;
    const bool gone = player->IsBot.Value() && player->IsDead() && !Borrowed();
    if (gone == m_Gone) return;
    m_Gone = gone;
    if (gone) {
        m_GoneRenderers.clear();
        m_GoneColliders.clear();
        for (eng::Renderer* r : Object().GetComponentsInChildren<eng::Renderer>(true)) {
            if (!r->Enabled()) continue;
            r->SetEnabled(false);
            m_GoneRenderers.emplace_back(r);
        }
        for (eng::Collider* c : Object().GetComponentsInChildren<eng::Collider>(true)) {
            if (!c->Enabled()) continue;
            c->SetEnabled(false);
            m_GoneColliders.emplace_back(c);
        }
        if (IsOwner()) {
            if (SwordLodge* l = lodge.Get()) l->Release(false);
            if (SwordPhysicsFollower* f = follower.Get()) f->Holster(Holster());
        }
        return;
    }
    for (const eng::Ref<eng::Renderer>& r : m_GoneRenderers) {
        if (eng::Renderer* renderer = r.Get()) renderer->SetEnabled(true);
    }
    for (const eng::Ref<eng::Collider>& c : m_GoneColliders) {
        if (eng::Collider* collider = c.Get()) collider->SetEnabled(true);
    }
    m_GoneRenderers.clear();
    m_GoneColliders.clear();
    Trail.clear();
    m_HasLastTip = false;
}

}  // namespace qm
