// What every peer shows of an item stuck in a body or a shield: the anchor it hangs from, the
// going in and the coming out with their sounds, where the blade enters, and the owner's physics
// step that drives the lodge and reports it.

#include <cstdint>

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

namespace {

constexpr int k_EntryPoints = 24;           // blade points walked to find where it enters
constexpr float k_FallbackEntry = 0.7f;     // of the blade, where a wound is assumed without volumes
constexpr float k_LodgeFleshSound = 0.85f;  // intensity heard by the other peers
constexpr float k_RipSound = 1.0f;
constexpr float k_PullOutSound = 0.55f;
constexpr float k_ShieldRipSound = 0.9f;
constexpr float k_ShieldPullSound = 0.5f;

}  // namespace

void NetworkSword::OwnerLodgeStep(float step) {
    if (Borrowed()) {
        ObserveLodge(false, 0, 0, false, nullptr);
        return;
    }
    SwordLodge* l = lodge.Get();
    if (!l) return;
    l->Step(step);
    const eng::NetComponent* target = l->Target();
    if (!target) target = l->TargetShield();
    const bool lodged = l->IsLodged() && target;
    if (lodged) m_Throw.thrown = false;
    const uint64_t id = lodged ? target->NetId() : 0;
    const uint8_t bone = l->TargetShield() ? BladeSample::NoBone : l->AnchorBone();
    const bool ripped = l->ConsumeRipped();
    ObserveLodge(lodged, id, bone, ripped, lodged ? l->Anchor() : nullptr);
}

void NetworkSword::ObserveLodge(bool lodged, uint64_t target, uint8_t bone, bool ripped, eng::Transform* anchor) {
    if (lodged == m_ViewLodged && (!lodged || (target == m_ViewTarget && bone == m_ViewBone))) return;
    if (m_ViewLodged) OnUnlodged(ripped);
    m_ViewLodged = lodged;
    m_ViewTarget = target;
    m_ViewBone = bone;
    m_ViewAnchor = lodged && anchor ? &anchor->Object() : nullptr;
    if (lodged) OnLodged(target, bone, anchor);
}

eng::Transform* NetworkSword::ResolveAnchor(uint64_t target, uint8_t bone) const {
    const eng::NetSession* session = Session();
    const eng::NetEntity* entity = session ? session->FindObject(target) : nullptr;
    if (!entity) return nullptr;
    if (bone != BladeSample::NoBone) {
        const NetworkPlayer* np = entity->Object().GetComponent<NetworkPlayer>();
        const AvatarView* avatar = np ? np->avatar.Get() : nullptr;
        if (!avatar || bone >= k_BoneCount) return nullptr;
        return avatar->DisplayBone(bone);
    }
    if (entity->Object().GetComponent<NetworkSword>()) return &entity->Object().GetTransform();
    return nullptr;
}

void NetworkSword::ScheduleShieldRestore(NetworkSword& shield) {
    m_IgnoredShield = &shield;
    m_RestoreShieldAt = static_cast<float>(eng::Time::Now()) + k_ShieldRestoreDelay;
}

void NetworkSword::OnLodged(uint64_t target, uint8_t bone, eng::Transform* anchor) {
    const eng::NetSession* session = Session();
    if (!anchor || !session) return;
    const eng::NetEntity* entity = session->FindObject(target);
    if (bone == BladeSample::NoBone) {
        if (NetworkSword* shield = entity ? entity->Object().GetComponent<NetworkSword>() : nullptr) {
            SetCollisionWith(shield, false);
            m_IgnoredShield = shield;
            m_RestoreShieldAt = -1.0f;
        }
        if (!IsOwner()) ImpactAudio::Play(ImpactSound::Wood, GetTransform().Position(), 1.0f);
        return;
    }
    NetworkPlayer* victim = entity ? entity->Object().GetComponent<NetworkPlayer>() : nullptr;
    eng::Vec3 outward{0.0f};
    const eng::Vec3 entry = EntryPoint(victim, outward);
    m_ViewWoundL = anchor->InverseTransformPoint(entry);
    m_ViewOutL = anchor->InverseTransformDirection(outward);
    if (!IsOwner()) ImpactAudio::Play(ImpactSound::Flesh, entry, k_LodgeFleshSound);
}

void NetworkSword::OnUnlodged(bool ripped) {
    const eng::Vec3 here = GetTransform().Position();
    if (m_ViewBone == BladeSample::NoBone) {
        m_RestoreShieldAt = static_cast<float>(eng::Time::Now()) + k_ShieldRestoreDelay;
        ImpactAudio::Play(ImpactSound::Wood, here, ripped ? k_ShieldRipSound : k_ShieldPullSound);
        return;
    }
    const eng::Transform* anchor = ViewAnchor();
    if (!anchor) return;
    const eng::Vec3 point = anchor->TransformPoint(m_ViewWoundL);
    if (ripped) {
        ImpactAudio::Play(ImpactSound::Squelch, point, k_RipSound);
    } else {
        ImpactAudio::Play(ImpactSound::Slice, point, k_PullOutSound);
    }
}

eng::Vec3 NetworkSword::EntryPoint(NetworkPlayer* victim, eng::Vec3& outward) {
    const eng::Transform& t = GetTransform();
    const eng::Vec3 pos = t.Position();
    const eng::Quat rot = t.Rotation();
    outward = -t.Up();
    const SwordDefinition& def = Def();
    const BodyVolumes* volumes = victim ? victim->GetDisplayVolumes() : nullptr;
    if (volumes) {
        const eng::Vec3 base = BladeModel::Base(pos, rot, def);
        const eng::Vec3 tip = BladeModel::Tip(pos, rot, def);
        eng::Vec3 previous = base;
        for (int i = 0; i < k_EntryPoints; ++i) {
            const float fraction = static_cast<float>(i) / static_cast<float>(k_EntryPoints - 1);
            const eng::Vec3 point = base + (tip - base) * fraction;
            for (size_t j = 0; j < volumes->regions.size() && j < volumes->regionActive.size(); ++j) {
                if (volumes->regionActive[j] == 0 || volumes->regions[j].Depth(point) < 0.0f) continue;
                outward = volumes->regions[j].Normal(previous);
                return (previous + point) * 0.5f;
            }
            previous = point;
        }
    }
    return BladeModel::PointAt(pos, rot, def, k_FallbackEntry);
}

}  // namespace qm
