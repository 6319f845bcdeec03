// A corpse's bodies, colliders and joints, the launch that carries the dying body's motion and the
// killing blow into the ragdoll, and the death throes.

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/Corpse.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/player/AvatarView.h"

namespace qm {

namespace {

constexpr float k_MinCutShare = 0.1f;         // of a cut bone's length its collider keeps at least
constexpr float k_PelvisBoxLow = -0.09f;      // m, bottom of a cut pelvis box
constexpr float k_ChestBoxHigh = 0.215f;      // m, top of a cut chest box
constexpr float k_PelvisWidth = 0.3f;         // m
constexpr float k_ChestWidth = 0.33f;         // m
constexpr float k_TrunkDepth = 0.2f;          // m
constexpr float k_NoImpulseSq = 0.0001f;      // squared N·s below which the wound pushes nothing
constexpr float k_OriginPointSq = 0.000001f;  // squared m: a wound point at the origin is no point
constexpr float k_ChestImpulseShare = 0.35f;  // of the blow the chest takes as well
constexpr float k_BisectThrowForward = 1.6f;  // m/s of the chest half along the blow
constexpr float k_BisectThrowUp = 0.9f;       // m/s upward
constexpr float k_BisectSpin = 0.25f;         // rad/s of the chest half
constexpr float k_BisectPelvisKick = 0.5f;    // m/s of the lower half against the blow
constexpr float k_BurstGapMin = 0.45f;        // s between bursts, before the fade factor
constexpr float k_BurstGapMax = 1.3f;
constexpr float k_SpasmGapMin = 0.05f;  // s between spasms of one burst
constexpr float k_SpasmGapMax = 0.14f;
constexpr float k_TrunkTwitchShare = 0.45f;  // chest and head twitch weaker
constexpr float k_TwitchSpin = 5.0f;         // rad/s at full strength
constexpr float k_TwitchLift = 0.35f;        // upward share of a twitch's push
constexpr float k_TwitchPush = 0.6f;         // m/s at full strength

eng::Random& ThroesRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x7E1C4A0D5EEDull);
    return s_Random;
}

struct JointLimits {
    float lowTwist, highTwist, swing1, swing2;  // degrees
};

// Forearms and shins bend much like hinges: 70 degrees on one swing, 10 on the other and little
// twist. The default covers the chest, upper arms, hands, thighs and feet; the pelvis has no
// parent and so is not asked for.
JointLimits LimitsOf(Bone bone) {
    switch (bone) {
        case Bone::Neck:
        case Bone::Head:
            return {-25.0f, 25.0f, 30.0f, 30.0f};
        case Bone::ForearmL:
        case Bone::ForearmR:
        case Bone::ShinL:
        case Bone::ShinR:
            return {-20.0f, 5.0f, 70.0f, 10.0f};
        default:
            return {-20.0f, 30.0f, 50.0f, 45.0f};
    }
}

// Fits the box between two heights on the bone's y axis. A span that is too short, or turned round
// because the cut lies past the fixed end, is widened about its middle, so the size stays
// positive: -0.09 to -0.07 becomes -0.11 to -0.05.
void Span(eng::BoxCollider& box, float y0, float y1, float width, float depth) {
    if (y1 - y0 < Corpse::k_MinTrunkSpan) {
        const float mid = (y0 + y1) * 0.5f;
        y0 = mid - Corpse::k_MinTrunkSpan * 0.5f;
        y1 = mid + Corpse::k_MinTrunkSpan * 0.5f;
    }
    box.SetCenter(eng::Vec3(0.0f, (y0 + y1) * 0.5f, 0.0f));
    box.SetSize(eng::Vec3(width, y1 - y0, depth));
}

// The capsule runs from the bone's origin along y and reaches half a radius past both ends: radius
// 0.04 and length 0.3 give a height of 0.34 centred at 0.15. A very short stump is held at twice
// the radius, which is a sphere.
void Capsule(eng::GameObject& object, float radius, float length) {
    auto& capsule = object.AddComponent<eng::CapsuleCollider>();
    capsule.SetDirection(1);
    capsule.SetRadius(radius);
    capsule.SetHeight(std::max(2.0f * radius, radius + length));
    capsule.SetCenter(eng::Vec3(0.0f, length * 0.5f, 0.0f));
}

eng::Collider& AddBox(eng::GameObject& object, eng::Vec3 centre, eng::Vec3 size) {
    auto& box = object.AddComponent<eng::BoxCollider>();
    box.SetCenter(centre);
    box.SetSize(size);
    return box;
}

eng::Collider& AddSphere(eng::GameObject& object, eng::Vec3 centre, float radius) {
    auto& sphere = object.AddComponent<eng::SphereCollider>();
    sphere.SetCenter(centre);
    sphere.SetRadius(radius);
    return sphere;
}

}  // namespace

// Makes a collider, a body and a contact hook for each remaining bone, then the joints, then turns
// off contacts within the corpse. The joints need a pass of their own because both bodies must
// exist by then. Create must have filled bones, m_Trunk and m_Bisected.
void Corpse::BuildPhysics(const DismemberState& dismember, float corpseMass) {
    const AvatarConfig& avatar = GameConfig::Instance().avatar;
    for (const CorpseBoneLayout& row : s_Layout) {
        if (dismember.IsBoneRemoved(row.bone)) continue;
        eng::GameObject* object = bones[static_cast<size_t>(row.bone)].Get();
        if (object == nullptr) continue;
        float length = avatar.BoneLength(row.bone);
        LimbCut cut;
        // A limb cut at 0.4 of its length keeps a capsule 0.4 as long; the lower clamp leaves a
        // tenth even for a cut right at the joint. The boxes and spheres below do not use the
        // length.
        if (dismember.TryGetCut(row.bone, cut)) length *= std::clamp(cut.T(), k_MinCutShare, 1.0f);

        eng::Collider* collider = nullptr;
        switch (row.bone) {
            case Bone::Pelvis:
                collider = &AddBox(*object, eng::Vec3(0.0f, 0.02f, 0.0f), eng::Vec3(0.3f, 0.22f, 0.2f));
                break;
            case Bone::Chest:
                collider = &AddBox(*object, eng::Vec3(0.0f, 0.045f, 0.0f), eng::Vec3(0.33f, 0.34f, 0.2f));
                break;
            case Bone::Head:
                collider = &AddSphere(*object, eng::Vec3(0.0f, 0.01f, 0.005f), 0.1f);
                break;
            case Bone::HandL:
            case Bone::HandR:
                collider = &AddSphere(*object, eng::Vec3(0.0f), 0.045f);
                break;
            case Bone::FootL:
            case Bone::FootR:
                collider = &AddBox(*object, eng::Vec3(0.0f, -0.035f, 0.05f), eng::Vec3(0.09f, 0.07f, 0.24f));
                break;
            case Bone::Neck:
                Capsule(*object, 0.05f, length);
                break;
            case Bone::UpperArmL:
            case Bone::UpperArmR:
                Capsule(*object, 0.045f, length);
                break;
            case Bone::ForearmL:
            case Bone::ForearmR:
                Capsule(*object, 0.035f, length);
                break;
            case Bone::ThighL:
            case Bone::ThighR:
                Capsule(*object, 0.07f, length);
                break;
            case Bone::ShinL:
            case Bone::ShinR:
                Capsule(*object, 0.05f, length);
                break;
            default:
                break;
        }
        // Capsule returns nothing, so for the neck and the limb bones that use it the collider is
        // looked up on the object here.
        if (collider == nullptr) collider = object->GetComponent<eng::Collider>();
        if (m_Trunk && (row.bone == Bone::Pelvis || row.bone == Bone::Chest)) {
            // The two halves of a cut trunk end at the cut, wherever on either bone it lies.
            const eng::Transform* pelvis = bones[static_cast<size_t>(Bone::Pelvis)].Get()
                                               ? &bones[static_cast<size_t>(Bone::Pelvis)]->GetTransform()
                                               : nullptr;
            const eng::Transform* chest = bones[static_cast<size_t>(Bone::Chest)].Get()
                                              ? &bones[static_cast<size_t>(Bone::Chest)]->GetTransform()
                                              : nullptr;
            const eng::Transform* cutOn = m_Trunk->bone == Bone::Chest ? chest : pelvis;
            const eng::Transform* self = row.bone == Bone::Chest ? chest : pelvis;
            float y = m_Trunk->y;
            // The cut height is given in the space of the bone it lies on, so the other half has
            // to convert it. With the chest's origin 0.2 m straight above the pelvis and no turn
            // between them, a cut at -0.05 on the chest is at 0.15 on the pelvis.
            if (m_Trunk->bone != row.bone && cutOn != nullptr && self != nullptr) {
                y = self->InverseTransformPoint(cutOn->TransformPoint(eng::Vec3(0.0f, m_Trunk->y, 0.0f))).y;
            }
            auto* box = dynamic_cast<eng::BoxCollider*>(collider);
            // The pelvis keeps what is below the cut and the chest what is above. A cut at 0.1 on
            // the pelvis gives a box from -0.09 to 0.1, so 0.19 high and centred at 0.005.
            if (box != nullptr && row.bone == Bone::Pelvis) Span(*box, k_PelvisBoxLow, y, k_PelvisWidth, k_TrunkDepth);
            if (box != nullptr && row.bone == Bone::Chest) Span(*box, y, k_ChestBoxHigh, k_ChestWidth, k_TrunkDepth);
        }
        if (collider != nullptr) m_Colliders.emplace_back(collider);

        auto& body = object->AddComponent<eng::Rigidbody>();
        body.SetMass(BodyMass(corpseMass, row.share));
        body.SetInterpolate(true);
        body.SetSpeculative(true);
        body.SetSolverIterations(k_SolverIterations);
        body.SetLinearDamping(k_LinearDamping);
        body.SetAngularDamping(k_AngularDamping);
        body.SetMaxDepenetrationVelocity(k_MaxDepenetration);
        // m_Rbs is indexed by bone and has gaps where a bone is missing; m_Bodies is packed, for
        // loops over whatever is there.
        m_Rbs[static_cast<size_t>(row.bone)] = &body;
        m_Bodies.emplace_back(&body);
        // Added after the rigid body, because the hook subscribes to that body when it starts.
        object->AddComponent<CorpseFlesh>().corpse = this;
    }

    for (const CorpseBoneLayout& row : s_Layout) {
        if (!row.parent) continue;
        // This joint is the one link between the upper and lower body, so leaving it out lets the
        // halves part while each stays jointed within itself.
        if (m_Bisected && row.bone == Bone::Chest) continue;
        eng::Rigidbody* self = m_Rbs[static_cast<size_t>(row.bone)].Get();
        eng::Rigidbody* parent = m_Rbs[static_cast<size_t>(*row.parent)].Get();
        // A bone whose parent is missing is left free; it is not tied to the next bone up.
        if (self == nullptr || parent == nullptr) continue;
        auto& joint = self->Object().AddComponent<eng::Joint>();
        joint.connectedBody = parent;
        // The joint sits at the child bone's origin, with the bone's own y as its first axis, the
        // line the capsules lie along.
        joint.anchor = eng::Vec3(0.0f);
        joint.axis = eng::k_Up;
        joint.secondaryAxis = eng::k_Right;
        joint.SetMotion(eng::JointMotion::Locked, eng::JointMotion::Limited);
        const JointLimits limits = LimitsOf(row.bone);
        joint.lowTwist = limits.lowTwist;
        joint.highTwist = limits.highTwist;
        joint.swing1 = limits.swing1;
        joint.swing2 = limits.swing2;
        joint.projection = true;
        joint.projectionDistance = k_JointProjection;
        // Comes last, after all the settings above are in place.
        joint.Rebuild();
    }

    // Neighbouring colliders overlap at the joints and would push each other apart against the
    // joints' pull. Each pair is visited once, 120 pairs for a whole body of 16; the two halves of
    // a cut trunk ignore each other as well.
    for (size_t a = 0; a < m_Colliders.size(); ++a) {
        for (size_t b = a + 1; b < m_Colliders.size(); ++b) {
            eng::Collider* ca = m_Colliders[a].Get();
            eng::Collider* cb = m_Colliders[b].Get();
            if (ca != nullptr && cb != nullptr) eng::Physics::IgnoreCollision(*ca, *cb);
        }
    }
}

// Gives each body the velocity its bone had in life, then adds the killing blow on top, and for a
// cut trunk a throw that drives the halves apart. The velocities have to be set first, since
// setting them later would wipe out the impulses.
void Corpse::Launch(const AvatarView& view, const FatalWound& wound) {
    const float maxSpeed = std::max(GameConfig::Instance().gore.maxCorpseSpeed, 1.0f);
    for (size_t i = 0; i < m_Rbs.size(); ++i) {
        eng::Rigidbody* body = m_Rbs[i].Get();
        if (body == nullptr) continue;
        eng::Vec3 v = view.BoneVelocity(static_cast<Bone>(i));
        // A NaN speed would fail the comparison below and slip past the limit into the physics, so
        // such a velocity becomes zero.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) v = eng::Vec3(0.0f);
        const float speed = eng::Length(v);
        // Scaling keeps the direction: at a limit of 8 m/s, a speed of 12 is multiplied by two
        // thirds.
        if (speed > maxSpeed) v *= maxSpeed / speed;
        body->SetVelocity(v);
    }
    // That is a blow under 0.01 N·s. The throw of a cut trunk is skipped with it, so the halves
    // then keep just the motion they had.
    if (eng::LengthSquared(wound.impulse) < k_NoImpulseSq) return;
    eng::Rigidbody* struck = wound.bone < m_Rbs.size() ? m_Rbs[wound.bone].Get() : nullptr;
    eng::Rigidbody* chest = m_Rbs[static_cast<size_t>(Bone::Chest)].Get();
    // The struck part may be the very one that was cut off; the chest then takes the blow in its
    // place.
    if (struck == nullptr) struck = chest;
    if (struck == nullptr) return;
    if (eng::LengthSquared(wound.point) <= k_OriginPointSq) {
        // Without a point the push goes through the centre of mass and gives no spin; with one, an
        // off-centre hit also turns the part.
        struck->AddForce(wound.impulse, eng::ForceMode::Impulse);
    } else {
        struck->AddForceAtPosition(wound.impulse, wound.point, eng::ForceMode::Impulse);
    }
    // The chest's share comes on top of the full blow: 40 N·s on a thigh adds 14 N·s here. A chest
    // that was itself struck is not pushed twice.
    if (chest != nullptr && chest != struck)
        chest->AddForce(wound.impulse * k_ChestImpulseShare, eng::ForceMode::Impulse);
    if (!m_Bisected || chest == nullptr) return;
    eng::Vec3 h(wound.impulse.x, 0.0f, wound.impulse.z);
    // A blow from straight above or below has no horizontal direction, so the way the chest faces
    // is used.
    if (eng::LengthSquared(h) < k_NoImpulseSq) {
        h = chest->GetTransform().Forward();
        h.y = 0.0f;
    }
    h = eng::Normalized(h);
    // Multiplying by the mass turns a speed into an impulse, so the throw does not depend on the
    // configured mass: a chest of 17.5 kg gets 28 N·s forward for its 1.6 m/s. The joints then
    // share this out to the neck and arms.
    chest->AddForce((h * k_BisectThrowForward + eng::k_Up * k_BisectThrowUp) * chest->Mass(), eng::ForceMode::Impulse);
    // Up crossed with h is a level axis across the blow, so the chest's top tips the way the blow
    // went.
    chest->AddTorque(eng::Cross(eng::k_Up, h) * chest->Mass() * k_BisectSpin, eng::ForceMode::Impulse);
    if (eng::Rigidbody* pelvis = m_Rbs[static_cast<size_t>(Bone::Pelvis)].Get()) {
        pelvis->AddForce(-h * pelvis->Mass() * k_BisectPelvisKick, eng::ForceMode::Impulse);
    }
}

void Corpse::OnPhysicsStep() { Throes(eng::Time::Now()); }

// Gives one spasm whenever m_NextSpasm has passed, until the throes run out. The test for m_Throes
// above zero also guards the division in fade, which falls from 1 at death to 0 at the end.
void Corpse::Throes(double now) {
    if (m_Sinking || m_Throes <= 0.0f || m_Bodies.empty()) return;
    const float age = static_cast<float>(now - m_Born);
    if (age > m_Throes || now < m_NextSpasm) return;
    eng::Random& random = ThroesRandom();
    const float fade = 1.0f - age / m_Throes;
    // m_Burst counts the spasms left before the next draw. The drawing step twitches too: if it
    // draws 3, a long pause follows, then three spasms a short gap apart, then a fourth that draws
    // again and sets the next pause.
    if (m_Burst <= 0) {
        m_Burst = random.RangeInt(2, 6);
        // The pause grows as the body fades: the factor is 0.7 at death and 1.7 at the end, so 1 s
        // becomes 0.7 s and later 1.7 s.
        m_NextSpasm = now + random.Range(k_BurstGapMin, k_BurstGapMax) * (1.7f - fade);
    } else {
        m_Burst -= 1;
        m_NextSpasm = now + random.Range(k_SpasmGapMin, k_SpasmGapMax);
    }
    const int twitches = random.RangeInt(1, 4);
    for (int n = 0; n < twitches; ++n) {
        // The upper bound of RangeInt is left out, as this index needs; a spasm therefore makes 1
        // to 3 draws, and the same bone can come up twice.
        const Bone bone = s_Twitch[static_cast<size_t>(random.RangeInt(0, static_cast<int>(k_TwitchCount)))];
        eng::Rigidbody* body = m_Rbs[static_cast<size_t>(bone)].Get();
        // A draw that hits a missing bone is lost, not repeated, so a dismembered corpse twitches
        // less.
        if (body == nullptr || body->IsKinematic()) continue;
        float strength = fade * m_ThroesStrength * random.Range(0.5f, 1.0f);
        if (bone == Bone::Chest || bone == Bone::Head) strength *= k_TrunkTwitchShare;
        // A velocity change ignores mass, so light hands and heavy thighs respond alike. Halfway
        // through, with strength 0.9 and a top draw of 1, a limb gets 0.45 of 5 rad/s, which is
        // 2.25; the chest gets about 1.
        body->AddTorque(random.OnUnitSphere() * k_TwitchSpin * strength, eng::ForceMode::VelocityChange);
        body->AddForce((random.InsideUnitSphere() + eng::k_Up * k_TwitchLift) * k_TwitchPush * strength,
                       eng::ForceMode::VelocityChange);
    }
}

}  // namespace qm
