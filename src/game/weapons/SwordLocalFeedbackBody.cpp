// While the blade's flesh physics is off, a blade sweeping into another player's body gives its
// holder a pulse and a moment of weaker drive, so the blow is felt although nothing stops it.

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/GameConfig.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLocalFeedback.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_MinTravel = 1e-5f;           // m of a point's move worth a ray
constexpr float k_BodyPulseFloor = 0.4f;       // of bodyContactHaptic.x
constexpr float k_BodyPulseFloorSpeed = 1.0f;  // m/s below which a body contact gives no pulse

}  // namespace

void SwordLocalFeedback::OwnerStep(const BladeSample& prev, const BladeSample& cur) {
    NetworkSword* item = Sword();
    if (!item) return;
    const GameConfig& cfg = GameConfig::Instance();
    const SwordHandlingConfig& h = cfg.handling;
    if (h.fleshPhysics && item->lodge.Get()) return;  // the lodge answers bodies with physics
    const NetworkPlayer* own = item->Player();
    const double gap = cur.time - prev.time;
    if (!cur.Held() || cur.Teleported() || !own || gap <= static_cast<double>(k_MinSampleGap)) return;
    const float dt = static_cast<float>(gap);

    const SwordDefinition& def = item->Def();
    const float r = def.ContactRadius(cfg.combat.edgeRadius);
    const float touchDepth = -(r + cfg.combat.separationMargin);
    const Vec3 mid = BladeModel::PointAt(cur.position, cur.rotation, def, 0.5f);
    const float now = static_cast<float>(eng::Time::Now());
    const eng::NetSession* session = item->Session();

    for (NetworkPlayer* np : NetworkPlayer::All()) {
        if (np == own || np->Session() != session || np->IsDead()) continue;
        const BodyVolumes* volumes = np->GetDisplayVolumes();
        if (!volumes || volumes->regions.empty()) continue;
        const int32_t id = np->CombatId();
        if (eng::Distance(mid, volumes->boundCenter) > volumes->boundRadius + def.bladeLength) {
            m_InContact[id] = false;
            continue;
        }
        bool touched = false;
        bool hit = false;
        float fastest = 0.0f;
        for (int k = 0; k < Points; ++k) {
            const float fraction = static_cast<float>(k) / static_cast<float>(Points - 1);
            const Vec3 from = BladeModel::PointAt(prev.position, prev.rotation, def, fraction);
            const Vec3 to = BladeModel::PointAt(cur.position, cur.rotation, def, fraction);
            const Vec3 move = to - from;
            const float travel = eng::Length(move);
            const float speed = travel / dt;
            for (size_t j = 0; j < volumes->regions.size(); ++j) {
                if (volumes->regionActive[j] == 0) continue;
                const WorldShape& shape = volumes->regions[j];
                if (shape.Depth(to) >= touchDepth) touched = true;
                float distance = 0.0f;
                Vec3 normal{0.0f};
                if (travel > k_MinTravel && shape.Raycast(from, move / travel, travel, r, distance, normal)) {
                    hit = true;
                    fastest = std::max(fastest, speed);
                }
            }
        }
        // Only a hit begins a contact; a touch keeps one going. A step that ends within the touch
        // margin short of the body, before any ray has reached it, would otherwise count as the
        // contact and leave the hit on the next step no longer new, and the blow unfelt.
        bool& wasInContact = m_InContact[id];
        const bool fresh = hit && !wasInContact;
        wasInContact = hit || (touched && wasInContact);
        if (!fresh) continue;
        const auto cooling = m_TargetCooldown.find(id);
        if (cooling != m_TargetCooldown.end() && now < cooling->second) continue;
        const float d = eng::Clamp01((fastest - k_BodyPulseFloorSpeed) / k_BodyFullSpeed);
        if (d <= 0.0f) continue;
        m_TargetCooldown[id] = now + k_BodyCooldown;
        SwordPhysicsFollower* f = item->follower.Get();
        if (IPoseSource* source = own->Source(); source && f)
            source->SendHaptic(f->HeldHand(),
                               (k_BodyPulseFloor + (1.0f - k_BodyPulseFloor) * d) * h.bodyContactHaptic.x,
                               h.bodyContactHaptic.y);
        if (f) f->Weaken(h.bodyContactStrength, h.bodyContactDuration);
    }
}

}  // namespace qm
