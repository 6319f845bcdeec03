// A blade in flesh: the start of a cut, the cut itself against the flesh's resistance, the lodging
// in the wound (perhaps wedged in bone), the lodged blade's hold and the rules that let it out.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/math/Scalar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/combat/FleshModel.h"
#include "game/config/GameConfig.h"
#include "game/core/Geometry.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/AvatarView.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Vec3;

namespace {

// As a resistance this leaves the stopping impulse as the smaller term in std::min, so a blade at
// full depth loses all its inward speed in one step. It is multiplied by dt, which must be above
// zero, since infinity times zero is not a number.
constexpr float k_Infinite = std::numeric_limits<float>::infinity();
constexpr float k_MinDirection = 1e-5f;
constexpr float k_MinSlashDirSq = 1e-6f;         // squared length of a slash direction worth keeping
constexpr float k_CutPulseFloor = 0.5f;          // amplitude of the weakest cut's pulse
constexpr float k_CutPulseTime = 0.06f;          // s
constexpr float k_CutSoundFloor = 0.35f;         // intensity of the weakest cut's sound
constexpr float k_CuttingPulseGap = 0.03f;       // s between the pulses of a running cut
constexpr float k_CuttingPulseTime = 0.035f;     // s
constexpr float k_LodgePulseBone = 0.22f;        // s of the lodging pulse in bone
constexpr float k_LodgePulseFlesh = 0.14f;       // s in flesh
constexpr float k_LodgeFleshSound = 0.9f;        // intensity
constexpr float k_LodgeBoneSound = 0.8f;         // intensity
constexpr float k_BoneToastTime = 2.5f;          // s
constexpr float k_ThrustBoneShare = 0.85f;       // of the deepest wound at which a point wedges
constexpr float k_PelvisBoneShare = 0.6f;        // of the deepest wound at which a slash wedges in the pelvis
constexpr float k_LeverTorqueShare = 0.6f;       // of maxTorque that levers at full rate
constexpr float k_LeverPulseGap = 0.08f;         // s between levering pulses
constexpr float k_LeverPulseTime = 0.04f;        // s
constexpr float k_FreedPulseTime = 0.08f;        // s
constexpr float k_ChannelSideGain = 0.3f;        // share of a sideways offset corrected per step
constexpr float k_ChannelMaxSide = 3.0f;         // m/s
constexpr float k_MaxTurnRate = 6.0f;            // rad/s of a channel's correcting turn
constexpr float k_ThrustSideSpinLodged = 0.15f;  // share of a sideways turn kept, lodged
constexpr float k_ThrustSideSpinCutting = 0.5f;  // while cutting
constexpr float k_ThrustAxisSpin = 0.3f;         // share of the spin about the blade kept
constexpr float k_MinSideSpin = 1e-4f;           // rad/s
constexpr float k_FlatAxisY = 0.9f;              // |a.y| past which the side axes start from right
constexpr float k_MinAnchorStep = 1e-4f;         // s
constexpr float k_AnchorSmoothing = 0.5f;

constexpr std::string_view k_BoneToast = "Stuck in bone: lever it loose, then pull";

float GameNow() { return static_cast<float>(eng::Time::Now()); }

// The zero result doubles as a signal that there is no direction; HoldChannel tests for it before
// turning the blade.
Vec3 NormalizedOrZero(Vec3 v) {
    const float length = eng::Length(v);
    return length < k_MinDirection ? Vec3{0.0f} : v / length;
}

// Hands and feet can be cut but never hold the blade: StepCutting then skips both ways of lodging
// and goes on until the blade leaves the body.
bool Lodgeable(Bone bone) {
    return bone != Bone::HandL && bone != Bone::HandR && bone != Bone::FootL && bone != Bone::FootR;
}

// The profile gives centimetres, so 12 becomes 0.12 m. The floor keeps a tiny or zero entry from
// making a wound with no depth at all.
float MaxDepthOf(const RegionProfile& region) { return std::max(region.maxDepthCm * 0.01f, SwordLodge::k_MinMaxDepth); }

// How deep a slash must lodge in each bone's flesh before the edge is wedged in the bone, m.
float SlashBoneDepth(Bone bone, float maxDepth) {
    // The pelvis alone scales with the region's depth; the other values are fixed. The head does
    // not reach the default through StoppedInBone, which answers for it first.
    switch (bone) {
        case Bone::Pelvis:
            return k_PelvisBoneShare * maxDepth;
        case Bone::Chest:
            return 0.015f;
        case Bone::Neck:
            return 0.035f;
        case Bone::UpperArmL:
        case Bone::UpperArmR:
            return 0.0282f;
        case Bone::ThighL:
        case Bone::ThighR:
            return 0.045f;
        case Bone::ShinL:
        case Bone::ShinR:
            return 0.03f;
        default:
            return 0.0228f;
    }
}

eng::Transform* BoneAnchor(const NetworkPlayer& np, Bone bone) {
    const AvatarView* avatar = np.avatar.Get();
    return avatar ? avatar->BoneTransform(bone) : nullptr;
}

}  // namespace

// Every refusal comes before the first member is written, so on false the sword is still free and
// StepFree can give the same contacts the blunt answer. On true StepFree returns at once, and this
// step adds no blunt impulses for this body.
bool SwordLodge::TryBeginCut(NetworkPlayer& np, const Contact& contact, Solver& s, const SwordHandlingConfig& h) {
    NetworkSword* item = Sword();
    const eng::Rigidbody* rb = item ? item->body.Get() : nullptr;
    const GameConfig& cfg = GameConfig::Instance();
    // The sign is tested before the cast, because a negative index would turn into a huge size_t.
    if (!rb || contact.volume < 0 || static_cast<size_t>(contact.volume) >= cfg.anatomy.volumes.size()) return false;
    const HitVolumeDef& hv = cfg.anatomy.volumes[static_cast<size_t>(contact.volume)];
    eng::Transform* anchor = BoneAnchor(np, hv.bone);
    if (!anchor) return false;
    // Speed counts relative to the flesh: a blade at 3 m/s chasing a limb that retreats at 2 m/s
    // arrives at 1 m/s. PointVel already includes this step's drive and gravity.
    const Vec3 rel = s.PointVel(contact.point) - contact.targetVel;
    const float speed = eng::Length(rel);
    if (speed < k_MinCutSpeed) return false;

    const SwordDefinition& def = item->Def();
    const eng::Quat rot = rb->Rotation();
    const Vec3 up = rot * eng::k_Up;
    const Vec3 right = rot * eng::k_Right;
    const Vec3 forward = rot * eng::k_Forward;
    const RegionProfile& region = cfg.anatomy.Region(hv.region);
    const SwordPhysicsFollower* f = item->follower.Get();
    const float mass = BladeModel::EffectiveMass(rot, s.com, contact.point, rel, def) +
                       (f && f->IsHeld() ? cfg.combat.heldMassBonus : 0.0f);
    const BladeImpact impact =
        FleshModel::Evaluate(rel, contact.normal, up, right, contact.fraction, mass, region, cfg.combat, def.Profile());
    if (!impact.cuts) return false;

    m_Type = impact.type;
    m_State = State::Cutting;
    m_Channel = impact.type == ImpactType::Thrust ? Channel::Thrust : Channel::Slash;
    m_Body = &np;
    m_Shield = nullptr;
    m_BodyLife = np.Life->lifeId;
    m_Anchor = &anchor->Object();
    m_Bone = static_cast<uint8_t>(hv.bone);
    m_Region = region;

    Vec3 dir = impact.penetrationDir;
    if (m_Channel == Channel::Slash) {
        // A slash can only advance within the plane of the blade, so the part along the flat's
        // normal is removed. With forward (0, 0, 1), a direction (0.8, 0, 0.6) becomes (0.8, 0, 0)
        // and is stored as (1, 0, 0). If almost nothing is left, the cut goes straight in against
        // the surface normal.
        dir = dir - forward * eng::Dot(dir, forward);
        if (eng::Dot(dir, dir) < k_MinSlashDirSq) dir = -contact.normal;
    }
    // The stored vector has two meanings: for a slash it is the normal of the blade's flat, for a
    // thrust the blade's own axis at entry. HoldChannel reads it according to m_Channel.
    const Vec3 plane = m_Channel == Channel::Slash ? forward : up;
    // A swept contact lies ahead of the blade point by its gap, so the entry is moved forward
    // along the travel. Overlapping contacts carry a negative gap, which counts as zero and leaves
    // the entry at the point itself.
    const Vec3 entry = contact.point + rel / speed * std::max(contact.gap, 0.0f);
    // Entry, direction and plane are kept in the bone's space, so the wound travels and turns with
    // the limb between steps.
    m_EntryL = anchor->InverseTransformPoint(entry);
    m_DirL = anchor->InverseTransformDirection(NormalizedOrZero(dir));
    m_PlaneL = anchor->InverseTransformDirection(plane);

    m_MaxDepth = MaxDepthOf(region);
    m_Lodgeable = h.enableLodging && Lodgeable(hv.bone);
    m_Depth = 0.0f;
    m_Stall = 0.0f;
    m_Strain = 0.0f;
    m_CutStart = GameNow();
    // Without this, AnchorVelocity could measure from a point left by an earlier wound and report
    // a false jump.
    m_HasPrevAnchor = false;

    // Energy maps to 0..1 and fills the range above each floor: at half the full energy the sound
    // is 0.35 + 0.65 * 0.5 = 0.675 and the pulse 0.75.
    const float e = eng::Clamp01(impact.effectiveEnergy / k_CutFullEnergy);
    ImpactAudio::Play(ImpactSound::Slice, entry, k_CutSoundFloor + (1.0f - k_CutSoundFloor) * e);
    Pulse(k_CutPulseFloor + (1.0f - k_CutPulseFloor) * e, k_CutPulseTime);
    return true;
}

// Finds the deepest touching point, moves the wound to another bone if needed, brakes the blade,
// holds it in its channel and last decides on lodging. The order matters because each impulse
// changes the velocity in s that the next stage reads.
void SwordLodge::StepCutting(Solver& s, float dt, const SwordHandlingConfig& h) {
    NetworkSword* item = Sword();
    NetworkPlayer* np = m_Body.Get();
    const eng::Rigidbody* rb = item ? item->body.Get() : nullptr;
    // The life id ends a cut whose victim has respawned, since the same player object then stands
    // for a new body.
    const bool valid =
        np && rb && np->IsSpawned() && np->avatar.Get() && np->Life->lifeId == m_BodyLife && Anchor() && !np->IsDead();
    const BodyVolumes* volumes = valid ? np->GetDisplayVolumes() : nullptr;
    if (!volumes) {
        EndEngagement(k_CutIgnore);
        return;
    }
    const GameConfig& cfg = GameConfig::Instance();
    const auto& hitDefs = cfg.anatomy.volumes;
    const SwordDefinition& def = item->Def();
    const float r = def.ContactRadius(cfg.combat.edgeRadius);
    Frame f = WoundFrame();

    // The deepest blade point that still touches the body, and whether the wound's own bone is
    // still among the volumes touched.
    const size_t count = std::min(volumes->regions.size(), hitDefs.size());
    bool touchesBone = false;
    int deepestVolume = -1;
    Vec3 p{0.0f};
    float deepest = 0.0f;
    for (int k = 0; k < Points; ++k) {
        const float fraction = static_cast<float>(k) / static_cast<float>(Points - 1);
        const Vec3 point = BladeModel::PointAt(rb->Position(), rb->Rotation(), def, fraction);
        int first = -1;
        for (size_t j = 0; j < count; ++j) {
            // Depth is positive inside the shape, so a point touches once it is closer than the
            // blade's radius r. With r = 0.005, a depth of -0.003 touches and -0.006 does not.
            if (volumes->regionActive[j] == 0 || volumes->regions[j].Depth(point) <= -r) continue;
            if (static_cast<uint8_t>(hitDefs[j].bone) == m_Bone) touchesBone = true;
            if (first < 0) first = static_cast<int>(j);
        }
        if (first < 0) continue;
        const float along = eng::Dot(point - f.entry, f.dir);
        // The first touching point is taken whatever its value, because all of them may still lie
        // before the entry, with along below zero.
        if (deepestVolume < 0 || along > deepest) {
            deepestVolume = first;
            deepest = along;
            p = point;
        }
    }
    if (deepestVolume < 0) {
        EndEngagement(k_CutIgnore);
        return;
    }

    // The blade went on into the next bone's flesh: the wound follows it there.
    const HitVolumeDef& hv = hitDefs[static_cast<size_t>(deepestVolume)];
    eng::Transform* moved = static_cast<uint8_t>(hv.bone) != m_Bone ? BoneAnchor(*np, hv.bone) : nullptr;
    // The wound moves only when no touched volume belongs to the old bone and the new bone has a
    // transform. Type, channel, stall time and start time carry over, so changing bones does not
    // restart the clock towards lodging.
    if (!touchesBone && moved) {
        m_Anchor = &moved->Object();
        m_Bone = static_cast<uint8_t>(hv.bone);
        m_Region = cfg.anatomy.Region(hv.region);
        m_MaxDepth = MaxDepthOf(m_Region);
        const WorldShape& shape = volumes->regions[static_cast<size_t>(deepestVolume)];
        // The new entry is set back from p by how far the blade has sunk into this shape: with r =
        // 0.005 and a depth of 0.02 that is 0.025 m. Depth then counts from the new bone's flesh
        // and not from the old wound.
        const Vec3 entry = p - f.dir * std::max(r + shape.Depth(p), 0.0f);
        m_EntryL = moved->InverseTransformPoint(entry);
        m_DirL = moved->InverseTransformDirection(f.dir);
        m_PlaneL = moved->InverseTransformDirection(f.plane);
        m_Lodgeable = h.enableLodging && Lodgeable(hv.bone);
        // The entry has changed, so the frame and the depth must be taken afresh before resistance
        // and the holds use them.
        f = WoundFrame();
        deepest = eng::Dot(p - f.entry, f.dir);
    }

    m_Depth = std::max(deepest, 0.0f);
    const Vec3 tv = AnchorVelocity(f.entry, dt);
    const float c = eng::Dot(s.PointVel(p) - tv, f.dir);
    // Flesh brakes inward motion only; while cutting, the blade may draw back without resistance
    // along the wound.
    if (c > 0.0f) {
        const float resist =
            m_Depth >= m_MaxDepth
                ? k_Infinite
                : FleshModel::ResistanceN(m_Region, m_Type, m_Depth, h.cutResistanceScale, h.cutDepthStiffening);
        // The first term is the impulse that stops the point exactly, so resistance can slow the
        // blade but not throw it back. With InvEff 1, 200 N and dt 0.01 the limit is 2 N·s: 4 m/s
        // drops to 2, while 1 m/s drops to 0.
        s.Impulse(p, -f.dir * std::min(c / s.InvEff(p, f.dir), resist * dt));
    }
    HoldChannel(s, f, tv, false, dt, h);

    // Measured again after resistance and channel hold, so a stall is judged on the speed that is
    // left. Drawing back gives a negative value and counts as slow too.
    const float l = eng::Dot(s.PointVel(p) - tv, f.dir);
    const float now = GameNow();
    if (m_Lodgeable && m_Depth >= h.lodgeMinDepth) {
        if (l < h.lodgeStallSpeed) {
            m_Stall += dt;
            if (m_Stall >= k_StallTime) BeginLodge();
        } else {
            m_Stall = 0.0f;
        }
        // A cut that never stalls still lodges after k_CutLodgeTime. The state is tested because
        // the stall branch may have lodged the blade a moment ago, and a second BeginLodge would
        // repeat its sounds and pulse.
        if (m_State == State::Cutting && now - m_CutStart > k_CutLodgeTime) BeginLodge();
    } else {
        m_Stall = 0.0f;
    }
    if (now - m_LastHaptic > k_CuttingPulseGap) {
        m_LastHaptic = now;
        // The pulse grows with the cutting speed: 3 m/s gives 0.49, and from about 5.6 m/s it
        // stays at 0.7.
        Pulse(std::clamp(0.25f + 0.08f * l, 0.25f, 0.7f), k_CuttingPulseTime);
    }
}

// Judges by the current m_Depth, so that must be up to date. A shield has no bone, a skull stops
// any blade, and a thrust into flesh 0.10 m deep wedges from 0.085 m.
bool SwordLodge::StoppedInBone() const {
    if (m_Shield.Get() || m_Bone == BladeSample::NoBone) return false;
    const Bone bone = static_cast<Bone>(m_Bone);
    if (bone == Bone::Head) return true;
    if (m_Channel == Channel::Thrust) return m_Depth >= k_ThrustBoneShare * m_MaxDepth;
    return m_Depth >= SlashBoneDepth(bone, m_MaxDepth);
}

// Bone or flesh is settled here once; StepLodged does not ask again if the blade is pressed
// deeper. Strain gathered while cutting is cleared, or it could tear the blade out soon after it
// lodged.
void SwordLodge::BeginLodge() {
    m_State = State::Lodged;
    m_Strain = 0.0f;
    m_Yank = 0.0f;
    m_LodgedAt = GameNow();
    m_Loosen = 0.0f;
    m_InBone = StoppedInBone();
    Pulse(1.0f, m_InBone ? k_LodgePulseBone : k_LodgePulseFlesh);
    const Vec3 wound = WoundPoint();
    if (m_Body.Get()) ImpactAudio::Play(ImpactSound::Flesh, wound, k_LodgeFleshSound);
    if (!m_InBone) return;
    ImpactAudio::Play(ImpactSound::Bone, wound, k_LodgeBoneSound);
    const NetworkSword* item = Sword();
    const SwordPhysicsFollower* f = item ? item->follower.Get() : nullptr;
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    DeathBlackout* blackout = rig ? rig->blackout.Get() : nullptr;
    // The hint is for the person holding this sword on this machine. Player() is tested by itself
    // so that two null players do not pass as equal.
    if (item && f && f->IsHeld() && item->Player() && item->Player() == NetworkPlayer::Local() && blackout)
        blackout->Toast(k_BoneToast, k_BoneToastTime);
}

void SwordLodge::StepLodged(Solver& s, float dt, const SwordHandlingConfig& h) {
    bool ripped = false;
    // This comes first because it also establishes that the sword and the anchor exist; the code
    // below uses item without testing it.
    if (ShouldRelease(h, dt, ripped)) {
        Release(ripped);
        return;
    }
    NetworkSword* item = Sword();
    const eng::Rigidbody* rb = item->body.Get();
    const SwordDefinition& def = item->Def();
    const Frame f = WoundFrame();
    const Vec3 tv = AnchorVelocity(f.entry, dt);

    Vec3 p{0.0f};
    float depth = 0.0f;
    // A thrust is deepest at its tip, while a slash may be deepest anywhere along the edge, so its
    // points are searched.
    if (m_Channel == Channel::Thrust) {
        p = BladeModel::Tip(rb->Position(), rb->Rotation(), def);
        depth = eng::Dot(p - f.entry, f.dir);
    } else {
        for (int k = 0; k < Points; ++k) {
            const float fraction = static_cast<float>(k) / static_cast<float>(Points - 1);
            const Vec3 point = BladeModel::PointAt(rb->Position(), rb->Rotation(), def, fraction);
            const float along = eng::Dot(point - f.entry, f.dir);
            if (k == 0 || along > depth) {
                depth = along;
                p = point;
            }
        }
    }
    m_Depth = std::max(depth, 0.0f);

    const float c = eng::Dot(s.PointVel(p) - tv, f.dir);
    // Uses the unclamped depth, so a blade already behind the entry qualifies. One moving inward
    // at k_ExitSpeed or faster stays lodged even when shallow.
    if (c < k_ExitSpeed && depth <= h.lodgeExitDepth) {
        Release(false);
        return;
    }

    // Working the hilt back and forth frees a blade wedged in bone, bit by bit.
    const SwordPhysicsFollower* fol = item->follower.Get();
    const float now = GameNow();
    if (m_InBone && fol && fol->IsHeld() && m_Loosen < 1.0f) {
        // With maxTorque 20, a drive torque of 12 levers at full rate and 6 at half. The floor of
        // 1 keeps a zero maxTorque from dividing by zero.
        const float k = eng::Clamp01(eng::Length(fol->LastTorque()) / std::max(k_LeverTorqueShare * h.maxTorque, 1.0f));
        // Once this reaches 1 the enclosing condition fails, so the freeing sound and pulse come a
        // single time. The progress also shortens the pull that ShouldRelease demands.
        m_Loosen = eng::Clamp01(m_Loosen + h.boneWrenchRate * dt * k);
        if (m_Loosen >= 1.0f) {
            ImpactAudio::Play(ImpactSound::Bone, f.entry, 0.6f);
            Pulse(0.9f, k_FreedPulseTime);
            m_LastHaptic = now;
        } else if (k > 0.5f && now - m_LastHaptic > k_LeverPulseGap) {
            m_LastHaptic = now;
            Pulse(0.3f + 0.4f * m_Loosen, k_LeverPulseTime);
        }
    }

    const float inv = s.InvEff(p, f.dir);
    if (c > 0.0f) {
        float resist = k_Infinite;
        if (m_Depth < m_MaxDepth) {
            resist = m_Shield.Get() ? k_ShieldResistance
                                    : FleshModel::ResistanceN(m_Region, m_Type, m_Depth, h.cutResistanceScale,
                                                              h.cutDepthStiffening);
        }
        s.Impulse(p, -f.dir * std::min(c / inv, resist * dt));
    } else {
        // Here c is zero or negative, so the damping term adds to the grip as the blade is drawn
        // out faster. The impulse points back into the wound and at most stops the blade: with inv
        // 1, c = -0.5 and a limit of 0.2 N·s, it still leaves at 0.3 m/s.
        const float grip = Bite() * h.lodgeStaticFriction - c * h.lodgeSlideDamping;
        s.Impulse(p, -f.dir * std::max(c / inv, -grip * dt));
    }

    if (m_Channel == Channel::Slash) {
        // The grip along the blade holds it still against the wound, not against the world: a
        // victim who moves carries the blade along, as every other hold here does.
        const Vec3 a = rb->Rotation() * eng::k_Up;
        const Vec3 q = WoundPointOnBlade(f);
        const float slide = std::abs(eng::Dot(a, s.PointVel(q) - tv));
        s.Eq(q, a, eng::Dot(a, tv), (Bite() * h.lodgeStaticFriction + h.lodgeSlideDamping * slide) * dt);
        // Resists the blade swinging within its own plane, a turn that the two-point hold in
        // HoldChannel leaves free.
        s.AngEq(f.plane, 0.0f, h.lodgeHoldTorque * dt);
    }
    HoldChannel(s, f, tv, true, dt, h);
}

Vec3 SwordLodge::WoundPointOnBlade(const Frame& f) const {
    const NetworkSword* item = Sword();
    const eng::Rigidbody* rb = item ? item->body.Get() : nullptr;
    if (!rb) return f.entry;
    const SwordDefinition& def = item->Def();
    return Geometry::ClosestPointOnSegment(f.entry, BladeModel::Base(rb->Position(), rb->Rotation(), def),
                                           BladeModel::Tip(rb->Position(), rb->Rotation(), def));
}

// Keeps the blade in the slot it has cut while leaving the way in and out to the callers. It needs
// a sword with a body and a dt above zero. The result, also added up in m_Strain, tells whether a
// counted hold needed more than its limit.
bool SwordLodge::HoldChannel(Solver& s, const Frame& f, Vec3 tv, bool lodged, float dt, const SwordHandlingConfig& h) {
    const NetworkSword* item = Sword();
    const eng::Rigidbody* rb = item->body.Get();
    const SwordDefinition& def = item->Def();
    const float force = h.planeHoldForce * dt;
    const float torque = h.twistHoldTorque * dt * (lodged ? 2.0f : 1.0f);
    const eng::Quat rot = rb->Rotation();
    const Vec3 a = rot * eng::k_Up;
    const Vec3 base = BladeModel::Base(rb->Position(), rot, def);
    const Vec3 tip = BladeModel::Tip(rb->Position(), rot, def);
    const Vec3 n = f.plane;

    const Vec3 p = Geometry::ClosestPointOnSegment(f.entry, base, tip);
    const float along = eng::Dot(p - base, a);
    const float length = eng::Distance(tip, base);
    // The second point q goes towards the longer part of the blade and cannot pass its end. On a
    // 0.8 m blade with the wound at 0.6 m, it lies up to 0.6 m back towards the base. Two points
    // resist tilting out of the plane, which one could not.
    const float reach =
        along > 0.5f * length ? std::min(k_ChannelReach, along) : std::min(k_ChannelReach, length - along);
    const Vec3 q = along > 0.5f * length ? p - a * reach : p + a * reach;

    bool over = false;
    if (m_Channel == Channel::Slash) {
        for (const Vec3& point : {p, q}) {
            // Part of the offset is turned into a speed back towards the plane, and the limit
            // keeps a large offset from flinging the blade.
            const float err = std::clamp(eng::Dot(n, point - f.entry) * Beta / dt, -MaxCorrection, MaxCorrection);
            // The |= runs Eq every time; a short-circuiting || would skip later impulses once one
            // hold was over its limit.
            over |= s.Eq(point, n, eng::Dot(n, tv) - err, force);
        }
        Vec3 face = rot * eng::k_Forward;
        // Either side of the flat may face along the normal, so the nearer one is chosen and the
        // blade is not turned right over.
        if (eng::Dot(face, n) < 0.0f) face = -face;
        // The product is the sine of the twist about the blade: 0.1 off at dt 0.01 asks for 3
        // rad/s, within the limit of 6.
        over |=
            s.AngEq(a, std::clamp(eng::Dot(a, eng::Cross(face, n)) * 0.3f / dt, -k_MaxTurnRate, k_MaxTurnRate), torque);
    } else {
        // The cross product with up vanishes for an upright blade, so near vertical the side axes
        // start from right.
        const Vec3 c1 =
            eng::Normalized(std::abs(a.y) >= k_FlatAxisY ? eng::Cross(a, eng::k_Right) : eng::Cross(a, eng::k_Up));
        const Vec3 c2 = eng::Cross(a, c1);
        // The part along the blade is removed, so this hold does not fight a thrust going in or
        // out when the entry lies beyond the tip.
        const Vec3 offset = (p - f.entry) - a * eng::Dot(p - f.entry, a);
        for (const Vec3& c : {c1, c2}) {
            const float err =
                std::clamp(eng::Dot(c, offset) * k_ChannelSideGain / dt, -k_ChannelMaxSide, k_ChannelMaxSide);
            over |= s.Eq(p, c, eng::Dot(c, tv) - err, force);
        }
        const Vec3 side = s.w - a * eng::Dot(s.w, a);
        const float sideSpin = eng::Length(side);
        if (sideSpin > k_MinSideSpin) {
            const float keep = lodged ? k_ThrustSideSpinLodged : k_ThrustSideSpinCutting;
            // Slows sideways turning instead of stopping it: 1 rad/s aims for 0.5 while cutting
            // and 0.15 once lodged. The result is left out of over, so twisting a thrust adds no
            // strain.
            s.AngEq(side / sideSpin, keep * sideSpin, torque);
        }
        // Rounding can push the dot product just past 1, where acos gives no number; hence the
        // clamp.
        const float angle = std::acos(std::clamp(eng::Dot(a, n), -1.0f, 1.0f)) * 180.0f / eng::k_Pi;
        const Vec3 turn = NormalizedOrZero(eng::Cross(a, n));
        // Tilt within lodgeMaxAngle is free, and only the excess is corrected: 30 degrees against
        // a limit of 20 at dt 0.02 asks for about 2.6 rad/s. When the axes are parallel or
        // opposite there is no axis to turn about, and the step is skipped.
        if (angle > h.lodgeMaxAngle && eng::Dot(turn, turn) > 0.0f)
            s.AngEq(turn, std::clamp((angle - h.lodgeMaxAngle) * 0.3f * eng::k_Pi / 180.0f / dt, 0.0f, k_MaxTurnRate),
                    torque);
        s.AngEq(a, k_ThrustAxisSpin * eng::Dot(a, s.w), torque);
    }
    // Strain is time spent over the limit and drains at the same rate: 0.05 s over and then 0.02 s
    // within leaves 0.03 s. Brief jolts fade; ShouldRelease acts on a lasting overload.
    m_Strain = over ? m_Strain + dt : std::max(m_Strain - dt, 0.0f);
    return over;
}

// Sets ripped only for a long yank or lasting strain; a lost body, a dead owner or a time limit
// lets go without it.
bool SwordLodge::ShouldRelease(const SwordHandlingConfig& h, float dt, bool& ripped) {
    ripped = false;
    const NetworkSword* item = Sword();
    const NetworkPlayer* player = item ? item->Player() : nullptr;
    if (!Anchor() || !player || player->IsDead()) return true;
    if (const NetworkPlayer* np = m_Body.Get()) {
        if (!np->IsSpawned() || np->Life->lifeId != m_BodyLife) return true;
    } else {
        const NetworkSword* shield = m_Shield.Get();
        if (!shield || !shield->IsSpawned()) return true;
    }
    const float lodgedFor = GameNow() - m_LodgedAt;
    const SwordPhysicsFollower* f = item->follower.Get();
    if (f && f->IsHeld()) {
        if (lodgedFor > h.lodgeMaxDuration) return true;
        // Bone asks for a longer pull, and levering shortens it: with lodgeYankDistance 0.3 the
        // hand must be 0.42 m away at first, 0.36 m when half loosened and 0.30 m when free.
        const float reach = m_InBone ? 1.4f - 0.4f * eng::Clamp01(m_Loosen) : 1.0f;
        if (f->Separation() > h.lodgeYankDistance * reach) {
            m_Yank += dt;
            if (m_Yank > k_YankTime) {
                ripped = true;
                return true;
            }
        } else {
            // The pull must last without a break; one step back within reach starts the count
            // again.
            m_Yank = 0.0f;
        }
    } else {
        // Time counts from the lodging and not from letting go, so a sword dropped late may come
        // out on the next step.
        if (lodgedFor > h.unheldLodgeDuration) return true;
        m_Yank = 0.0f;
    }
    if (m_Strain > k_StrainTime) {
        ripped = true;
        return true;
    }
    return false;
}

// A body's bone reports its own velocity; otherwise it is worked out from how far the entry moved
// since the last call. That path stores the entry, so it should run once per step with that step's
// dt.
Vec3 SwordLodge::AnchorVelocity(Vec3 entry, float dt) {
    if (const NetworkPlayer* np = m_Body.Get()) {
        if (const AvatarView* avatar = np->avatar.Get()) return avatar->BoneVelocity(static_cast<Bone>(m_Bone));
    }
    if (!m_HasPrevAnchor) {
        m_AnchorVel = Vec3{0.0f};
    } else {
        Vec3 v = (entry - m_PrevAnchorPoint) / std::max(dt, k_MinAnchorStep);
        const float speed = eng::Length(v);
        if (speed > k_AnchorSpeedLimit) v = v * (k_AnchorSpeedLimit / speed);
        // Half of each change is taken up, which evens out jerky movement: a jump from 0 to 2 m/s
        // reads as 1, then 1.5.
        m_AnchorVel = m_AnchorVel + (v - m_AnchorVel) * k_AnchorSmoothing;
    }
    m_PrevAnchorPoint = entry;
    m_HasPrevAnchor = true;
    return m_AnchorVel;
}

}  // namespace qm
