// Attaching a half-cut limb to its stump, the registry of hanging limbs, releasing, handing the
// limbs to a corpse, and the one path that frees a limb.

#include "game/gore/HangingLimb.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Curve.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/feedback/TimedDestroy.h"
#include "game/gore/GoreFX.h"

namespace qm {

namespace {

constexpr float k_LinearSlack = 0.012f;  // m the piece may slide off its hinge
constexpr float k_SwingDamper = 0.05f;
constexpr float k_SwingMaxForce = 5.0f;
constexpr float k_FreedSpurtDamage = 12.0f;
constexpr float k_FreedSpurtSpeed = 1.2f;  // m/s
// Compared with a squared length, so impulses up to 0.001 long count as none.
constexpr float k_ImpulseMinSq = 1e-6f;
constexpr eng::Color k_FlapColor{0.62f, 0.2f, 0.18f, 1.0f};

const char* ChainName(LimbChain chain) {
    static constexpr std::array<const char*, 5> k_Names{"LeftArm", "RightArm", "LeftLeg", "RightLeg", "Neck"};
    const auto i = static_cast<size_t>(chain);
    return i < k_Names.size() ? k_Names[i] : "None";
}

// A freed limb still exists until its destruction lands, so the flag has to be tested too.
bool Live(const HangingLimb* limb) { return limb != nullptr && !limb->IsDestroying() && !limb->Freed(); }

}  // namespace

eng::Rigidbody* HangingLimb::Piece() const { return m_Piece.Get(); }
eng::Joint* HangingLimb::Joint() const { return m_Joint.Get(); }

// Returns null without a bone or piece, and then leaves an already hanging limb alone. Otherwise
// the owner's earlier limb on the same chain is freed first, so the chain doesn't end up with two.
HangingLimb* HangingLimb::Attach(eng::GameObject* owner, LimbChain chain, uint8_t boneId, eng::Transform* bone,
                                 eng::Vec3 hinge, eng::Rigidbody* piece, std::shared_ptr<eng::Material> flap,
                                 float breakForce, float pieceLifetime) {
    if (bone == nullptr || piece == nullptr) return nullptr;
    Release(owner, chain, eng::Vec3(0.0f));

    eng::GameObject& object = eng::GameObject::Create(std::string("HangingLimb_") + ChainName(chain));
    object.SetLayer(Layers::Gib);
    object.GetTransform().SetPositionAndRotation(hinge, bone->Rotation());
    HangingLimb& limb = object.AddComponent<HangingLimb>();
    limb.m_Owner = owner;
    limb.m_Chain = chain;
    limb.m_BoneId = boneId;
    limb.m_Bone = &bone->Object();
    // The hinge is stored in the bone's frame here and in the piece's frame below. The two points
    // coincide now; later their distance is the gap that the joint limits and the strip spans.
    limb.m_Local = bone->InverseTransformPoint(hinge);
    limb.m_Piece = piece;
    limb.m_PieceLocal = piece->GetTransform().InverseTransformPoint(hinge);
    limb.m_PieceLifetime = pieceLifetime;
    // The first physics step measures its travel from here. Left at zero, a hinge 10 m from the
    // origin would look like a teleport and shift the piece by 10 m.
    limb.m_LastAnchor = hinge;

    auto& anchor = object.AddComponent<eng::Rigidbody>();
    // Kinematic, because OnPhysicsStep moves the anchor with the bone and neither gravity nor the
    // piece's weight may drag it away.
    anchor.SetKinematic(true);
    anchor.SetUseGravity(false);
    anchor.SetInterpolate(true);
    limb.m_Anchor = &anchor;

    auto& joint = object.AddComponent<eng::Joint>();
    joint.connectedBody = piece;
    joint.autoConfigureConnectedAnchor = false;
    // The object itself sits at the hinge, so its own anchor is the origin.
    joint.anchor = eng::Vec3(0.0f);
    joint.connectedAnchor = limb.m_PieceLocal;
    joint.xMotion = eng::JointMotion::Limited;
    joint.yMotion = eng::JointMotion::Limited;
    joint.zMotion = eng::JointMotion::Limited;
    joint.linearLimit = k_LinearSlack;
    joint.angularXMotion = eng::JointMotion::Free;
    joint.angularYMotion = eng::JointMotion::Free;
    joint.angularZMotion = eng::JointMotion::Free;
    joint.angularDrive = eng::JointDrive{0.0f, k_SwingDamper, k_SwingMaxForce};
    // Weaker requests are raised: a break force of 20 becomes 60.
    joint.breakForce = std::max(k_MinBreakForce, breakForce);
    joint.Rebuild();
    limb.m_Joint = &joint;
    HangingLimb* self = &limb;
    // The callback holds a raw pointer to the limb, so the subscription must end before the limb
    // does; Free and OnDestroy both see to that.
    limb.m_Broken = joint.broken.Subscribe([self](eng::Joint&, float) { self->OnJointBroken(); });

    // Without a flap material m_Flap stays empty and OnLateFrame draws nothing.
    if (flap) {
        auto& strip = object.AddComponent<eng::LineRenderer>();
        strip.SetMaterial(std::move(flap));
        // Widths in metres from stump to piece: 3.4 cm, pinched to 2 cm in the middle, then 3 cm.
        eng::Curve width;
        width.AddKey(0.0f, 0.034f);
        width.AddKey(0.5f, 0.02f);
        width.AddKey(1.0f, 0.03f);
        strip.SetWidthCurve(std::move(width));
        strip.SetWidthMultiplier(1.0f);
        strip.SetCastShadows(false);
        strip.SetColors(k_FlapColor, k_FlapColor);
        // All three points start at the hinge; OnLateFrame spreads them out.
        const std::array<eng::Vec3, 3> points{hinge, hinge, hinge};
        strip.SetPositions(points);
        limb.m_Flap = &strip;
    }
    s_All.push_back(&limb);
    return &limb;
}

bool HangingLimb::Release(eng::GameObject* owner, LimbChain chain, eng::Vec3 impulse) {
    // Runs backwards so that erasing a dead entry doesn't shift those still to be visited. Free
    // also erases from s_All, which is harmless because the loop returns right after it.
    for (size_t i = s_All.size(); i-- > 0;) {
        HangingLimb* limb = s_All[i];
        if (!Live(limb)) {
            s_All.erase(s_All.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (limb->m_Owner.Get() == owner && limb->m_Chain == chain) {
            limb->Free(impulse);
            return true;
        }
    }
    return false;
}

void HangingLimb::Release(eng::Rigidbody* piece) {
    if (piece == nullptr) return;
    // Free erases from s_All, which would break a loop over the list itself, so a copy is walked.
    const std::vector<HangingLimb*> all = s_All;
    for (HangingLimb* limb : all) {
        if (Live(limb) && limb->m_Piece.Get() == piece) limb->Free(eng::Vec3(0.0f));
    }
}

eng::Rigidbody* HangingLimb::PieceOf(eng::GameObject* owner, LimbChain chain) {
    for (HangingLimb* limb : s_All) {
        if (Live(limb) && limb->m_Owner.Get() == owner && limb->m_Chain == chain) return limb->m_Piece.Get();
    }
    return nullptr;
}

void HangingLimb::Rebind(eng::GameObject* owner, eng::GameObject* newOwner, std::span<eng::Transform* const> bones,
                         std::span<eng::Collider* const> ignore) {
    for (HangingLimb* limb : s_All) {
        if (!Live(limb) || limb->m_Owner.Get() != owner) continue;
        // From here on Release and PieceOf find the limb under the new owner only.
        limb->m_Owner = newOwner;
        // An index out of range or an empty slot keeps the old bone. m_Local is not recomputed, so
        // the new bone needs the same local frame as the old one for the hinge to stay in place.
        if (limb->m_BoneId < bones.size() && bones[limb->m_BoneId] != nullptr) {
            limb->m_Bone = &bones[limb->m_BoneId]->Object();
        }
        eng::Rigidbody* piece = limb->m_Piece.Get();
        if (ignore.empty() || piece == nullptr) continue;
        // Every collider of the piece is paired with every given one: 2 against 10 makes 20 calls.
        for (eng::Collider* own : piece->Object().GetComponentsInChildren<eng::Collider>(true)) {
            for (eng::Collider* other : ignore) {
                if (other != nullptr) eng::Physics::IgnoreCollision(*own, *other);
            }
        }
    }
}

bool HangingLimb::Free(eng::Vec3 impulse) {
    // Two physics steps in one frame can both find the bone gone before the destruction lands.
    if (m_Freed) return false;
    // Set before anything else, so that a call arriving during the teardown returns at once.
    m_Freed = true;
    std::erase(s_All, this);
    // Unsubscribed before the joint is destroyed, so its end can't come back as a break.
    m_Broken.Unsubscribe();
    if (eng::Joint* joint = m_Joint.Get()) eng::Scene::Destroy(*joint);
    m_Joint.Reset();
    if (eng::Rigidbody* piece = m_Piece.Get()) {
        if (eng::LengthSquared(impulse) > k_ImpulseMinSq && !piece->IsKinematic()) {
            piece->AddForce(impulse, eng::ForceMode::Impulse);
        }
        // A timer already on the piece is kept. A new one runs at least 5 s, so a lifetime of 2
        // becomes 5.
        if (piece->Object().GetComponent<TimedDestroy>() == nullptr) {
            piece->Object().AddComponent<TimedDestroy>(std::max(k_MinFreedLife, m_PieceLifetime));
        }
        if (GoreFX::On()) {
            GoreFX::Spurt(piece->GetTransform().TransformPoint(m_PieceLocal), -eng::k_Up, k_FreedSpurtDamage,
                          k_FreedSpurtSpeed);
        }
    }
    // Takes the anchor, joint and strip along; the piece is an object of its own and stays in the
    // scene.
    eng::Scene::Destroy(Object());
    return true;
}

// Also covers a limb destroyed without passing through Free; after Free both steps find nothing
// left to do.
void HangingLimb::OnDestroy() {
    m_Broken.Unsubscribe();
    std::erase(s_All, this);
}

HangingLimb::~HangingLimb() { std::erase(s_All, this); }

}  // namespace qm
