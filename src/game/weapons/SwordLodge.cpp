// The lodge's step, its release, what it adds to the samples, what it tells about itself and the
// bite of a blade into another player's shield.

#include "game/weapons/SwordLodge.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/combat/DamageModel.h"
#include "game/combat/ShieldModel.h"
#include "game/config/GameConfig.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_MinDirection = 1e-5f;  // shorter directions count as none
constexpr float k_RipPulse = 1.0f;
constexpr float k_RipPulseTime = 0.12f;  // s
constexpr float k_BitePulse = 1.0f;
constexpr float k_BitePulseTime = 0.12f;  // s

// Game time narrowed to float; the ignore window, the ripped mark and the lodging start in this
// file are all stamped with it.
float GameNow() { return static_cast<float>(eng::Time::Now()); }

// Gives a zero vector instead of dividing by a length near zero, so a degenerate direction never
// turns into NaN in the wound frame.
Vec3 NormalizedOrZero(Vec3 v) {
    const float length = eng::Length(v);
    return length < k_MinDirection ? Vec3{0.0f} : v / length;
}

}  // namespace

NetworkSword* SwordLodge::Sword() const {
    if (NetworkSword* item = sword.Get()) return item;
    return GetComponent<NetworkSword>();
}

NetworkPlayer* SwordLodge::Target() const { return m_Body.Get(); }

NetworkSword* SwordLodge::TargetShield() const { return m_Shield.Get(); }

eng::Transform* SwordLodge::Anchor() const {
    eng::GameObject* anchor = m_Anchor.Get();
    return anchor ? &anchor->GetTransform() : nullptr;
}

// The entry is kept in the anchor's local space, so the point follows a moving bone or shield.
// Without an anchor the item's own position stands in.
Vec3 SwordLodge::WoundPoint() const {
    if (const eng::Transform* anchor = Anchor()) return anchor->TransformPoint(m_EntryL);
    return GetTransform().Position();
}

Vec3 SwordLodge::WoundDirection() const {
    if (const eng::Transform* anchor = Anchor()) return NormalizedOrZero(anchor->TransformDirection(m_DirL));
    return GetTransform().Up();
}

// With no anchor the frame comes back with all three vectors zero.
SwordLodge::Frame SwordLodge::WoundFrame() const {
    Frame f;
    const eng::Transform* anchor = Anchor();
    if (!anchor) return f;
    f.entry = anchor->TransformPoint(m_EntryL);
    f.dir = NormalizedOrZero(anchor->TransformDirection(m_DirL));
    f.plane = NormalizedOrZero(anchor->TransformDirection(m_PlaneL));
    return f;
}

// Multiplier for a blade wedged in bone: the full grip at m_Loosen 0, falling linearly to 1 at
// m_Loosen 1. With boneGrip 3 and m_Loosen 0.5 it is 3 + (1 - 3) * 0.5 = 2. The lower bound of 1
// keeps bone from ever holding less than no bone.
float SwordLodge::Bite() const {
    if (!m_InBone) return 1.0f;
    const float grip = std::max(GameConfig::Instance().handling.boneGrip, 1.0f);
    return grip + (1.0f - grip) * eng::Clamp01(m_Loosen);
}

// Drops the engagement only. The ripped marks and the ignore window outlive it on purpose, and
// m_InBone and m_Loosen also keep their old values, so whatever starts a new engagement must set
// them.
void SwordLodge::Clear() {
    m_State = State::Free;
    m_Body = nullptr;
    m_Shield = nullptr;
    m_Anchor = nullptr;
    m_Depth = 0.0f;
    m_HasPrevAnchor = false;
}

// The ignore window has to be taken from m_Body before Clear empties it. A shield engagement has
// no body and leaves the window as it was.
void SwordLodge::EndEngagement(float ignore) {
    if (NetworkPlayer* body = m_Body.Get()) {
        m_IgnoreBody = body;
        m_IgnoreUntil = GameNow() + ignore;
    }
    Clear();
}

void SwordLodge::OnDisable() { Clear(); }

void SwordLodge::Pulse(float amplitude, float seconds) const {
    const NetworkSword* item = Sword();
    const SwordPhysicsFollower* f = item ? item->follower.Get() : nullptr;
    const NetworkPlayer* player = item ? item->Player() : nullptr;
    if (!f || !f->IsHeld() || !player) return;
    if (IPoseSource* source = player->Source()) source->SendHaptic(f->HeldHand(), amplitude, seconds);
}

void SwordLodge::Release(bool ripped) {
    // Read before the state is cleared, since both branches below end in Clear and the shield is
    // still needed for the collision restore.
    NetworkSword* bitten = m_Shield.Get();
    if (m_State == State::Lodged) {
        if (ripped) {
            // Two marks for one rip: a flag that ConsumeRipped hands out once, and a time until
            // which FillSample keeps flagging samples, so the rip shows in more than a single
            // sample.
            m_JustRipped = true;
            m_RippedUntil = GameNow() + k_RippedFor;
            Pulse(k_RipPulse, k_RipPulseTime);
        }
        EndEngagement(k_ReleaseIgnore);
    } else {
        Clear();
    }
    // A bitten shield lets the blade through again shortly after; the lodging view restores the
    // collision only when it saw the bite, which a bite that ends on its first step never shows.
    if (NetworkSword* item = Sword(); item && bitten) item->ScheduleShieldRestore(*bitten);
}

bool SwordLodge::ConsumeRipped() {
    const bool ripped = m_JustRipped;
    m_JustRipped = false;
    return ripped;
}

void SwordLodge::FillSample(BladeSample& sample) const {
    // Tested ahead of the lodged check because a rip has already set the state to Free by the time
    // its samples are built.
    if (GameNow() < m_RippedUntil) sample.flags |= BladeFlags::Ripped;
    const eng::Transform* anchor = Anchor();
    if (m_State != State::Lodged || !anchor) return;
    const eng::NetComponent* engaged = m_Body.Get();
    if (!engaged) engaged = m_Shield.Get();
    // A net id of 0 cannot name the target to other peers, so such a sample carries no lodge part.
    if (!engaged || engaged->NetId() == 0) return;
    sample.flags |= BladeFlags::Lodged;
    sample.lodgeTarget = engaged->NetId();
    sample.lodgeBone = m_Body.Get() ? m_Bone : BladeSample::NoBone;
    // The blade's pose relative to the anchor, taken from the sample's own position and rotation,
    // which must therefore be filled in before this call.
    sample.lodgePos = anchor->InverseTransformPoint(sample.position);
    sample.lodgeRot = eng::Normalized(eng::Inverse(anchor->Rotation()) * sample.rotation);
}

void SwordLodge::Step(float dt) {
    NetworkSword* item = Sword();
    eng::Rigidbody* rb = item ? item->body.Get() : nullptr;
    // Without a simulated body or a holder there is nothing to solve, so a running engagement ends
    // here, unripped.
    if (!rb || rb->IsKinematic() || !item->Player()) {
        if (m_State != State::Free) Release(false);
        return;
    }
    const SwordHandlingConfig& h = GameConfig::Instance().handling;
    const SwordPhysicsFollower* f = item->follower.Get();
    Solver s;
    s.Init(*rb, f ? f->LastForce() : Vec3{0.0f}, f ? f->LastTorque() : Vec3{0.0f}, dt);
    if (m_State == State::Cutting) {
        StepCutting(s, dt, h);
    } else if (m_State == State::Lodged) {
        StepLodged(s, dt, h);
    }
    // Not an else branch: a cut or lodging that ended just above goes on to the free search in the
    // same step, on the same solver and its accumulated impulses.
    if (m_State == State::Free && h.fleshPhysics) StepFree(s, dt, h);
    s.Commit(*rb);
}

// Every test comes before the first change, so a false return leaves the lodge, the body and the
// collision untouched.
bool SwordLodge::TryBite(NetworkSword& shield, Vec3 point, Vec3 relativeVelocity) {
    NetworkSword* item = Sword();
    const GameConfig& cfg = GameConfig::Instance();
    const ShieldDefinition& sd = cfg.shield;
    if (m_State != State::Free || !item || !sd.bladesCanBite || !cfg.handling.enableLodging) return false;
    if (!shield.IsShield() || &shield == item || !shield.Player() || shield.Player() == item->Player()) return false;
    const SwordPhysicsFollower* f = item->follower.Get();
    eng::Rigidbody* rb = item->body.Get();
    if (!f || !f->IsHeld() || !rb) return false;

    // The plate: only a blow well inside the rim bites.
    const eng::Transform& st = shield.GetTransform();
    const Vec3 centre = ShieldModel::Center(st.Position(), st.Rotation(), sd);
    Vec3 n = ShieldModel::Normal(st.Rotation());
    const Vec3 offset = point - centre;
    const Vec3 inPlane = offset - n * eng::Dot(offset, n);
    if (eng::Length(inPlane) > sd.radius - k_RimMargin) return false;
    // Turns the normal towards the struck side, so either face of the plate can be bitten.
    if (eng::Dot(offset, n) < 0.0f) n = -n;
    Vec3 rel = relativeVelocity;
    // Makes the velocity point into the plate whichever sign it came with, so the negated dot
    // product below is a speed of zero or more.
    if (eng::Dot(rel, n) > 0.0f) rel = -rel;
    if (-eng::Dot(rel, n) < sd.biteMinSpeed) return false;

    const SwordDefinition& def = item->Def();
    const eng::Transform& own = item->GetTransform();
    const Vec3 axis = own.Up();
    ContactInfo c;
    c.normal = n;
    c.bladeFraction = eng::Clamp01((eng::Dot(point - own.Position(), axis) - def.bladeStartY) / def.bladeLength);
    c.bladeAxis = axis;
    c.edgeDir = own.Right();
    c.relativeVelocity = rel;
    const ImpactClass impact = DamageModel::Classify(c, cfg.combat, def.Profile());
    if (impact.type == ImpactType::Flat || impact.alignment < k_BiteMinAlignment) return false;

    // Engage: the shield is the anchor and the blade sits in the plate's face.
    m_Type = impact.type;
    m_State = State::Lodged;
    m_Channel = impact.type == ImpactType::Thrust ? Channel::Thrust : Channel::Slash;
    m_Body = nullptr;
    m_Shield = &shield;
    m_Anchor = &shield.Object();
    m_Bone = BladeSample::NoBone;
    // A bite never starts out wedged in bone, whatever an earlier lodging left behind.
    m_InBone = false;
    m_Loosen = 0.0f;
    // The struck point moved along the normal onto the outer face, whatever depth the contact
    // reported.
    const Vec3 entry = centre + inPlane + n * sd.HalfThickness();
    const Vec3 plane = m_Channel == Channel::Slash ? own.Forward() : axis;
    m_EntryL = st.InverseTransformPoint(entry);
    m_DirL = st.InverseTransformDirection(-n);
    m_PlaneL = st.InverseTransformDirection(plane);
    m_MaxDepth = sd.biteDepth + (m_Channel == Channel::Thrust ? k_ThrustBiteExtra : 0.0f);
    m_Strain = 0.0f;
    m_Yank = 0.0f;
    m_Stall = 0.0f;
    m_LodgedAt = GameNow();
    m_HasPrevAnchor = false;

    // Must come before the blade is moved in, or the contact would push it back out. Release
    // schedules the restore.
    item->SetCollisionWith(&shield, false);
    const float sink = k_BiteSink * sd.biteDepth;
    rb->SetPosition(rb->Position() - n * sink);
    const Vec3 v = rb->Velocity();
    // Cuts only the part of the velocity along the normal: 5 m/s into the face becomes 0.5 m/s,
    // while sliding along the face is unchanged.
    rb->SetVelocity(v - n * (eng::Dot(v, n) * (1.0f - k_BiteNormalKeep)));
    rb->SetAngularVelocity(rb->AngularVelocity() * k_BiteAngularKeep);
    m_Depth = sink;
    ImpactAudio::Play(ImpactSound::Wood, point, 1.0f);
    Pulse(k_BitePulse, k_BitePulseTime);
    return true;
}

}  // namespace qm
