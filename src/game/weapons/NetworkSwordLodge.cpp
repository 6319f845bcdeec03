// What every peer shows of an item stuck in a body or a shield: the anchor it hangs from, the
// going in and the coming out with their sounds and blood, the wound the blade leaves, where the
// blade enters, and the owner's physics step that drives the lodge and reports it.

#include <cstdint>

#include "engine/math/Random.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/BloodStream.h"
#include "game/gore/GibTypes.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

namespace {

// Both ends count among these points, so they leave 23 gaps: a blade of 0.92 m is walked in steps
// of 4 cm.
constexpr int k_EntryPoints = 24;           // blade points walked to find where it enters
constexpr float k_FallbackEntry = 0.7f;     // of the blade, where a wound is assumed without volumes
constexpr float k_LodgeFleshSound = 0.85f;  // intensity heard by the other peers
constexpr float k_RipSound = 1.0f;
constexpr float k_PullOutSound = 0.55f;
constexpr float k_ShieldRipSound = 0.9f;
constexpr float k_ShieldPullSound = 0.5f;

// Blood as the blade goes in, and the drip that runs from the entry while it stays.
constexpr float k_LodgeSpurt = 22.0f;      // damage the spurt is sized for
constexpr float k_LodgeSpurtSpeed = 1.8f;  // m/s
constexpr float k_LodgeMist = 0.6f;
constexpr float k_DripOut = 0.3f;     // of the outward direction in the drip's, beside straight down
constexpr float k_DripRate = 24.0f;   // drops per second
constexpr float k_DripSpeed = 0.25f;  // m/s
// Blood as it comes out: drawn out gently, or ripped out.
constexpr float k_PullSpurt = 22.0f;
constexpr float k_RipSpurt = 50.0f;
constexpr float k_PullSpurtSpeed = 2.2f;  // m/s
constexpr float k_RipSpurtSpeed = 3.6f;
constexpr float k_PullMist = 0.7f;
constexpr float k_RipMist = 1.4f;
constexpr int k_RipChunks = 4;
constexpr float k_RipGibDrag = 0.5f;     // of the item's up axis taken off the gibs' direction
constexpr float k_RipGibInherit = 0.8f;  // m/s along the blade's way out
constexpr float k_RipStrandChance = 0.4f;
constexpr float k_RipGibSpeed = 0.9f;
constexpr eng::Color k_PlainSkin{0.74f, 0.72f, 0.69f, 1.0f};  // gibs of a victim without an avatar
// The wound left behind bleeds for a while.
constexpr float k_BleedDown = 0.4f;  // of straight down in the stream's direction, beside outward
constexpr float k_PullStreamRate = 30.0f;
constexpr float k_RipStreamRate = 55.0f;
constexpr float k_StreamHalfLife = 4.0f;   // s
constexpr float k_PullStreamSpeed = 0.9f;  // m/s
constexpr float k_RipStreamSpeed = 1.3f;
constexpr float k_PullDamage = 8.0f;
constexpr float k_RipDamage = 18.0f;
constexpr float k_PullBleed = 1.0f;  // bleed rate shown
constexpr float k_RipBleed = 2.0f;
constexpr float k_PullDepthCm = 3.0f;
constexpr float k_RipDepthCm = 6.0f;

constexpr eng::Vec3 k_Down{0.0f, -1.0f, 0.0f};

// The static reference is bound on the first call, so every item in the process draws from one
// generator and each call continues its sequence.
eng::Random& GibRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x9E3779B97F4A7C15ull);
    return s_Random;
}

}  // namespace

// Advances the owner's lodge by one physics step, then hands the outcome to ObserveLodge, the same
// entry the other peers reach from their samples. While the item is borrowed the lodge isn't
// stepped and any lodge on show is ended as a gentle pull.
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
    // A lodge that has lost both its body and its shield counts as ended, so no effects are
    // started against a target without an id.
    const bool lodged = l->IsLodged() && target;
    if (lodged) m_Throw.thrown = false;
    const uint64_t id = lodged ? target->NetId() : 0;
    // NoBone tells a shield from a body. OnLodged, OnUnlodged and ResolveAnchor branch on this
    // value, so it must be set whenever the target is a shield.
    const uint8_t bone = l->TargetShield() ? BladeSample::NoBone : l->AnchorBone();
    const bool ripped = l->ConsumeRipped();
    ObserveLodge(lodged, id, bone, ripped, lodged ? l->Anchor() : nullptr);
}

// Turns a state that is reported over and over into single events. A blade that goes from one bone
// or target straight to another gets both in one call: first the coming out at the old place, then
// the going in at the new one.
void NetworkSword::ObserveLodge(bool lodged, uint64_t target, uint8_t bone, bool ripped, eng::Transform* anchor) {
    // Target and bone are compared only while lodged, so leftover ids in a free sample don't set
    // anything off.
    if (lodged == m_ViewLodged && (!lodged || (target == m_ViewTarget && bone == m_ViewBone))) return;
    // This has to come before the fields below are overwritten, because OnUnlodged still reads the
    // old bone, anchor and wound.
    if (m_ViewLodged) OnUnlodged(ripped);
    m_ViewLodged = lodged;
    m_ViewTarget = target;
    m_ViewBone = bone;
    m_ViewAnchor = lodged && anchor ? &anchor->Object() : nullptr;
    if (lodged) OnLodged(target, bone, anchor);
}

// With a bone, the target must be a player whose avatar supplies the shown bone; with NoBone, it
// must be an item, which hangs from its own root transform. The result is null when the session,
// entity, avatar or component is absent or the bone is out of range, and ProxyFixedStep then
// treats the blade as free.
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

// Changes no collision itself. It only notes the shield and a time, and OnPhysicsStep switches the
// pair back on at the first step that reaches it.
void NetworkSword::ScheduleShieldRestore(NetworkSword& shield) {
    m_IgnoredShield = &shield;
    m_RestoreShieldAt = static_cast<float>(eng::Time::Now()) + k_ShieldRestoreDelay;
}

// A shield only gets its collision with this item switched off and a knock of wood. A body gets a
// wound point, blood and a drip that lasts until StopDrip. Without an anchor or a session nothing
// is shown.
void NetworkSword::OnLodged(uint64_t target, uint8_t bone, eng::Transform* anchor) {
    const eng::NetSession* session = Session();
    if (!anchor || !session) return;
    const eng::NetEntity* entity = session->FindObject(target);
    if (bone == BladeSample::NoBone) {
        if (NetworkSword* shield = entity ? entity->Object().GetComponent<NetworkSword>() : nullptr) {
            SetCollisionWith(shield, false);
            m_IgnoredShield = shield;
            // A negative time means that no restore is due, so the pair stays apart for as long as
            // the blade is stuck. It also cancels a restore still pending from an earlier pull.
            m_RestoreShieldAt = -1.0f;
        }
        if (!IsOwner()) ImpactAudio::Play(ImpactSound::Wood, GetTransform().Position(), 1.0f);
        return;
    }
    NetworkPlayer* victim = entity ? entity->Object().GetComponent<NetworkPlayer>() : nullptr;
    eng::Vec3 outward{0.0f};
    const eng::Vec3 entry = EntryPoint(victim, outward);
    // Kept in the anchor's own space, so the wound travels with the moving bone and OnUnlodged can
    // turn it back into a world point wherever the body is by then.
    m_ViewWoundL = anchor->InverseTransformPoint(entry);
    m_ViewOutL = anchor->InverseTransformDirection(outward);
    if (!IsOwner()) ImpactAudio::Play(ImpactSound::Flesh, entry, k_LodgeFleshSound);
    GoreFX::Spurt(entry, outward, k_LodgeSpurt, k_LodgeSpurtSpeed);
    GoreFX::Mist(entry, outward, k_LodgeMist);
    // The handle is about to be replaced; a drip still running under it could no longer be stopped
    // from here.
    StopDrip();
    // The outward share only tilts the fall: with outward at (1, 0, 0) the direction is (0.3, -1,
    // 0).
    BloodStream* drip = GoreFX::Stream(victim ? &victim->Object() : nullptr, anchor, entry,
                                       outward * k_DripOut + k_Down, k_DripRate, 0.0f, k_DripSpeed);
    m_LodgeDrip = drip ? &drip->Object() : nullptr;
}

void NetworkSword::StopDrip() {
    if (eng::GameObject* drip = m_LodgeDrip.Get()) eng::Scene::Destroy(*drip);
    m_LodgeDrip.Reset();
}

// Plays the end of a lodge from what OnLodged stored, since the target is no longer passed in. The
// ripped flag picks the stronger set of sound, blood and wound values and is the only way to get
// gibs and chunks.
void NetworkSword::OnUnlodged(bool ripped) {
    StopDrip();
    const eng::Vec3 here = GetTransform().Position();
    if (m_ViewBone == BladeSample::NoBone) {
        // Collision comes back only after the delay, as the blade can still overlap the shield at
        // the moment it is released.
        m_RestoreShieldAt = static_cast<float>(eng::Time::Now()) + k_ShieldRestoreDelay;
        ImpactAudio::Play(ImpactSound::Wood, here, ripped ? k_ShieldRipSound : k_ShieldPullSound);
        return;
    }
    const eng::Transform* anchor = ViewAnchor();
    // The body or its bone may have gone while the blade was in it; the drip has been stopped by
    // then, and there is no place left for a wound.
    if (!anchor) return;
    const eng::Vec3 point = anchor->TransformPoint(m_ViewWoundL);
    const eng::Vec3 out = anchor->TransformDirection(m_ViewOutL);
    if (ripped) {
        ImpactAudio::Play(ImpactSound::Squelch, point, k_RipSound);
    } else {
        ImpactAudio::Play(ImpactSound::Slice, point, k_PullOutSound);
    }
    GoreFX::Spurt(point, out, ripped ? k_RipSpurt : k_PullSpurt, ripped ? k_RipSpurtSpeed : k_PullSpurtSpeed);
    GoreFX::Mist(point, out, ripped ? k_RipMist : k_PullMist);

    // The victim is looked up from the anchor's parents. It may be null: the blood still shows,
    // gibs take the plain skin colour, and no wound is put on an avatar.
    NetworkPlayer* victim = anchor->Object().GetComponentInParent<NetworkPlayer>(true);
    AvatarView* avatar = victim ? victim->avatar.Get() : nullptr;
    eng::GameObject* owner = victim ? &victim->Object() : nullptr;
    const eng::Transform& t = GetTransform();
    const eng::Vec3 up = t.Up();
    if (ripped) {
        GoreFX::Chunks(point, out, k_RipChunks);
        eng::Random& random = GibRandom();
        GibMix mix;
        mix.meat = random.RangeInt(1, 3);
        mix.flap = 1;
        mix.strand = random.Next01() < k_RipStrandChance ? 1 : 0;
        // Taking off part of the up axis bends the gibs towards the blade's way out. When out
        // already equals -up, the two add up to 1.5 times -up.
        GoreFX::Gibs(owner, point, out - up * k_RipGibDrag, -up * k_RipGibInherit, mix,
                     avatar ? avatar->SkinColor() : k_PlainSkin, k_RipGibSpeed);
    }
    GoreFX::Stream(owner, ViewAnchor(), point, out + k_Down * k_BleedDown, ripped ? k_RipStreamRate : k_PullStreamRate,
                   k_StreamHalfLife, ripped ? k_RipStreamSpeed : k_PullStreamSpeed, true);
    if (avatar) {
        avatar->Wound(ImpactType::Slash, -1, 0, point, out, -up, ripped ? k_RipDamage : k_PullDamage,
                      ripped ? k_RipBleed : k_PullBleed, t.Forward(), ripped ? k_RipDepthCm : k_PullDepthCm);
    }
}

// Walks the blade from base to tip and stops at the first point inside an active body region. The
// entry is set halfway between that point and the one before it: a hit at index 10 gives 9.5 / 23,
// about 0.41 of the blade. Without a victim, volumes or a hit, it falls back to a fixed share of
// the blade.
eng::Vec3 NetworkSword::EntryPoint(NetworkPlayer* victim, eng::Vec3& outward) {
    const eng::Transform& t = GetTransform();
    const eng::Vec3 pos = t.Position();
    const eng::Quat rot = t.Rotation();
    // Set before the search, so the caller has a usable direction on the fallback path too.
    outward = -t.Up();
    const SwordDefinition& def = Def();
    const BodyVolumes* volumes = victim ? victim->GetDisplayVolumes() : nullptr;
    if (volumes) {
        const eng::Vec3 base = BladeModel::Base(pos, rot, def);
        const eng::Vec3 tip = BladeModel::Tip(pos, rot, def);
        eng::Vec3 previous = base;
        for (int i = 0; i < k_EntryPoints; ++i) {
            // Dividing by one less than the count puts index 0 on the base and index 23 exactly on
            // the tip.
            const float fraction = static_cast<float>(i) / static_cast<float>(k_EntryPoints - 1);
            const eng::Vec3 point = base + (tip - base) * fraction;
            // The index is held below both sizes, so a region without an active entry is passed
            // over instead of read out of range.
            for (size_t j = 0; j < volumes->regions.size() && j < volumes->regionActive.size(); ++j) {
                if (volumes->regionActive[j] == 0 || volumes->regions[j].Depth(point) < 0.0f) continue;
                // The normal is taken at the last point found outside. If the base itself is
                // inside, previous and point are the same and the entry is the base.
                outward = volumes->regions[j].Normal(previous);
                return (previous + point) * 0.5f;
            }
            previous = point;
        }
    }
    return BladeModel::PointAt(pos, rot, def, k_FallbackEntry);
}

}  // namespace qm
