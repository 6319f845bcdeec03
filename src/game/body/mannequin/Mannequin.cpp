/*
 * Puts a body on the avatar's bones, either as one skinned body or as separate procedural parts,
 * and keeps whichever stands in step with the cut state. Build makes that choice, and the later
 * calls branch on m_Skinned to follow it. Cuts reach the geometry through ApplyState, which stores
 * the state first, because the tests for hidden wounds read it, and then passes it to the skinned
 * body or swaps part meshes for stumps. A change of body type runs Teardown, Build and ApplyState
 * in that order. Finger posing hands its targets to the skinned body, or smooths them here and
 * turns the procedural joints itself.
 */
#include "game/body/mannequin/Mannequin.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/body/anatomy/Anatomy.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/body/skin/GripShapes.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "game/player/AvatarView.h"

namespace qm {

namespace {

// Fingers curl about their joint's forward axis.
constexpr eng::Vec3 k_CurlAxis{0.0f, 0.0f, 1.0f};
// Curls are fractions of a joint's maximum bend. A free procedural finger runs from 0.08 at no
// input to 0.85 + 0.08 = 0.93 at full input; a holding hand takes the fixed values instead.
constexpr float k_ProcIndexHold = 0.68f, k_ProcRestHold = 0.72f, k_ProcThumbHold = 0.75f;
constexpr float k_ProcCurlScale = 0.85f, k_ProcCurlBase = 0.08f;
constexpr float k_ThumbScale = 0.6f, k_ProcThumbBase = 0.1f;
constexpr float k_SkinIndexHold = 0.7f, k_SkinRestHold = 0.74f, k_SkinThumbHold = 0.8f;
constexpr float k_SkinCurlScale = 0.86f, k_SkinCurlBase = 0.06f, k_SkinThumbBase = 0.08f;

bool IsHandOrFoot(Bone b) { return b == Bone::HandL || b == Bone::HandR || b == Bone::FootL || b == Bone::FootR; }

}  // namespace

std::map<std::string, std::shared_ptr<eng::Mesh>> Mannequin::s_MeshCache;

Mannequin::Mannequin() = default;
Mannequin::~Mannequin() = default;

// Null when the view is gone, so callers have to test the result before using it.
eng::Transform* Mannequin::B(Bone b) const {
    const AvatarView* avatar = view.Get();
    return avatar ? avatar->BoneTransform(b) : nullptr;
}

const CharacterModel* Mannequin::ModelFor(BodyType type) const {
    if (characters.empty()) return nullptr;
    // The early return for an empty list matters here, since size() - 1 would wrap around. With a
    // single entry, Female (1) is clamped to index 0.
    const size_t index = std::min(static_cast<size_t>(type), characters.size() - 1);
    if (characters[index]) return characters[index].get();
    // The first entry may itself be null; Build then falls back to the procedural body, as it does
    // for a model without a body.
    return characters.front().get();
}

void Mannequin::Build(const AvatarConfig& cfg) {
    if (m_Built) return;
    m_Cfg = cfg;
    const CharacterModel* model = ModelFor(bodyType);
    if (model && model->body) {
        std::shared_ptr<const CharacterModel> shared;
        // ModelFor gives a bare pointer, so the owning pointer is looked up again to let the
        // skinned body share ownership of the asset.
        for (const auto& c : characters) {
            if (c.get() == model) shared = c;
        }
        SkinnedBody::GameBones gameBones{};
        if (const AvatarView* avatar = view.Get()) gameBones = avatar->bones;
        m_Skinned = std::make_unique<SkinnedBody>(std::move(shared), cfg, &GetTransform(), gameBones, flesh, bone,
                                                  Object().Layer(), tissue);
        for (eng::SkinnedMeshRenderer* renderer : m_Skinned->Renderers()) m_Skin.emplace_back(renderer);
        if (eng::SkinnedMeshRenderer* head = m_Skinned->HeadRenderer()) m_OwnerHidden.emplace_back(head);
    } else {
        BuildProcedural(cfg);
    }
    m_Built = true;
}

void Mannequin::SetBodyType(BodyType type) {
    if (!m_Built) {
        bodyType = type;
        return;
    }
    if (type == bodyType) return;
    // Teardown keeps m_State and m_Wounds, but the new geometry comes up whole, so the cuts have
    // to be applied again after Build.
    const DismemberState kept = m_State;
    bodyType = type;
    Teardown();
    Build(m_Cfg);
    ApplyState(kept);
}

void Mannequin::Teardown() {
    if (m_Skinned) m_Skinned->Destroy();
    m_Skinned.reset();
    if (m_Inside) m_Inside->Destroy();
    m_Inside.reset();
    for (Part& part : m_Parts) {
        part.generated.reset();
        if (eng::MeshRenderer* renderer = part.renderer.Get()) eng::Scene::Destroy(renderer->Object());
    }
    for (std::optional<HandRig>& hand : m_Hands) {
        if (!hand) continue;
        for (const Finger& finger : hand->fingers) {
            // MakeFinger hangs each joint under the one before, so destroying the first takes the
            // whole chain with it.
            if (!finger.joints.empty()) {
                if (eng::GameObject* first = finger.joints.front().Get()) eng::Scene::Destroy(*first);
            }
        }
        hand.reset();
    }
    m_Parts.clear();
    m_Segments.clear();
    m_Skin.clear();
    m_OwnerHidden.clear();
    // The keys are ids of joints that have just been destroyed; the next body's fingers must
    // record their own rest rotations.
    m_BaseRot.clear();
    m_Built = false;
}

CutPlane Mannequin::PlaneFor(Bone b, const LimbCut& cut) const {
    // T is a fraction of the bone's length, measured along its y: 0.5 on a bone of 0.28 m puts the
    // plane at y = 0.14.
    return CutPlane(eng::Vec3(0.0f, cut.T() * m_Cfg.BoneLength(b), 0.0f), cut.Normal());
}

bool Mannequin::IsHiddenByCut(Bone b, eng::Vec3 local) const {
    if (m_State.IsBoneRemoved(b)) return true;
    LimbCut cut;
    // The positive side of the plane lies beyond the cut. A point exactly on the plane stays
    // visible.
    if (m_State.TryGetCut(b, cut)) return PlaneFor(b, cut).Side(local) > 0.0f;
    return false;
}

std::vector<std::shared_ptr<eng::Material>> Mannequin::ThreeMaterials() const { return {skin, flesh, bone}; }

std::vector<std::shared_ptr<eng::Material>> Mannequin::MaterialsFor(const eng::Mesh& mesh) const {
    if (mesh.SubMeshCount() < 3) return {skin};
    return ThreeMaterials();
}

void Mannequin::DropDeadWounds() {
    // A decal already marked for destruction can still resolve through its reference, so both
    // conditions are tested.
    std::erase_if(m_Wounds, [](const eng::Ref<WoundDecal>& decal) { return !decal || decal->IsDestroying(); });
}

void Mannequin::AdoptWound(WoundDecal& decal) {
    DropDeadWounds();
    m_Wounds.emplace_back(decal);
    if (IsHiddenByCut(decal.bone, decal.localCenter)) decal.Object().SetActive(false);
}

void Mannequin::ApplyState(const DismemberState& state) {
    // A state given before Build is dropped, not kept for later.
    if (!m_Built) return;
    m_State = state;
    DropDeadWounds();
    for (const eng::Ref<WoundDecal>& decal : m_Wounds) {
        // Works both ways: a wound hidden by an earlier cut shows again once the new state no
        // longer covers it.
        decal->Object().SetActive(!IsHiddenByCut(decal->bone, decal->localCenter));
    }
    if (m_Skinned) {
        m_Skinned->ApplyState(m_State);
        if (m_Inside) m_Inside->Show(m_Inside->Visible, m_State);
        return;
    }

    for (Part& part : m_Parts) {
        eng::MeshRenderer* renderer = part.renderer.Get();
        eng::MeshFilter* filter = part.filter.Get();
        if (!renderer || !filter) continue;
        if (m_State.IsBoneRemoved(part.bone)) {
            renderer->SetEnabled(false);
            continue;
        }
        renderer->SetEnabled(true);
        LimbCut cut;
        if (part.profile && m_State.TryGetCut(part.bone, cut)) {
            // Made anew on every call that finds the cut: the former stump goes with its last user.
            auto stump = MannequinMesh::Segment(renderer->Object().Name() + "Stump", *part.profile,
                                                PlaneFor(part.bone, cut), false, k_BoneFraction);
            part.generated = std::move(stump);
            filter->SetMesh(part.generated);
            renderer->SetMaterials(ThreeMaterials());
            continue;
        }
        // Only a part that last wore a stump gets here with another mesh; its materials go back
        // together with the mesh.
        if (filter->GetMesh() != part.intact) {
            part.generated.reset();
            filter->SetMesh(part.intact);
            if (part.intact) renderer->SetMaterials(MaterialsFor(*part.intact));
        }
    }
    // A cut hand or foot goes whole; static pieces on other cut bones (the elbow on a cut forearm)
    // stay.
    for (Part& part : m_Parts) {
        // This has to follow the first pass, which enables the parts of every bone not removed.
        // Profiled parts already have their stumps. A cut on HandL hides wrist, palm and phalanges
        // alike, as all are registered under the hand bone.
        if (part.profile) continue;
        LimbCut cut;
        if (m_State.TryGetCut(part.bone, cut) && IsHandOrFoot(part.bone)) {
            if (eng::MeshRenderer* renderer = part.renderer.Get()) renderer->SetEnabled(false);
        }
    }
}

void Mannequin::Restore() {
    if (m_Built) ApplyState(DismemberState{});
}

eng::Color Mannequin::SkinTone() const { return m_Skinned ? m_Skinned->Model().skinTone : k_ProceduralSkinTone; }

bool Mannequin::HasFace() const { return m_Skinned && m_Skinned->HasFace(); }

void Mannequin::SetFace(float jaw, float lids, float brows, float mouth) {
    if (m_Skinned) m_Skinned->SetFace(jaw, lids, brows, mouth);
}

void Mannequin::PoseChanged() {
    if (m_Built && m_Skinned) m_Skinned->UpdateTwist();
}

bool Mannequin::IndexFinger(Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) const {
    if (m_Skinned) return m_Skinned->IndexFinger(hand, tip, knuckle, along);
    tip = knuckle = along = eng::Vec3(0.0f);
    return false;
}

eng::Transform* Mannequin::SkinBone(Bone b, eng::Vec3 worldPoint) const {
    eng::Transform* t = B(b);
    if (!m_Built || !m_Skinned || !t) return t;
    // The twist bone is chosen by the point in the bone's own space; without one the plain bone
    // serves.
    eng::Transform* twist = m_Skinned->TwistBoneAt(b, t->InverseTransformPoint(worldPoint));
    return twist ? twist : t;
}

eng::Quat Mannequin::BaseRotation(const Finger& finger) {
    eng::GameObject* first = finger.joints.empty() ? nullptr : finger.joints.front().Get();
    if (!first) return eng::Quat::Identity();
    // The rotation is stored on the first call only, so that call must come before the joint is
    // first bent. Later calls return the stored rest, which keeps bends from piling up frame after
    // frame.
    auto [at, added] = m_BaseRot.try_emplace(first->HandleId(), first->GetTransform().LocalRotation());
    return at->second;
}

void Mannequin::SetHandPose(Hand hand, float grip, float trigger, bool holding, float dt, eng::Transform* held) {
    if (!m_Built) return;
    if (m_Skinned) {
        const float index = holding ? k_SkinIndexHold : eng::Clamp01(trigger) * k_SkinCurlScale + k_SkinCurlBase;
        const float rest = holding ? k_SkinRestHold : eng::Clamp01(grip) * k_SkinCurlScale + k_SkinCurlBase;
        const float thumb = holding ? k_SkinThumbHold : std::max(grip, trigger) * k_ThumbScale + k_SkinThumbBase;
        // The local pointer keeps the shapes alive while PoseHand uses the bare one.
        const std::shared_ptr<const GripShapes> shapes = holding ? GripShapes::For(held) : nullptr;
        const bool physics = GameConfig::Instance().handling.fingerPhysics;
        m_Skinned->PoseHand(hand, thumb, index, rest, holding, shapes.get(), dt, physics);
        return;
    }
    std::optional<HandRig>& slot = m_Hands[hand == Hand::Left ? 0 : 1];
    if (!slot) return;
    HandRig& rig = *slot;
    const float thumbDrive = std::max(grip, trigger);
    const float index = holding ? k_ProcIndexHold : eng::Clamp01(trigger) * k_ProcCurlScale + k_ProcCurlBase;
    const float rest = holding ? k_ProcRestHold : eng::Clamp01(grip) * k_ProcCurlScale + k_ProcCurlBase;
    const float thumb = holding ? k_ProcThumbHold : thumbDrive * k_ThumbScale + k_ProcThumbBase;
    // Exponential smoothing that does not depend on the frame rate: at dt = 1/60 s, k = 1 -
    // exp(-0.3), about 0.26 of the remaining way. A negative dt counts as zero and moves nothing.
    const float k = eng::Clamp01(1.0f - std::exp(-k_CurlRate * std::max(dt, 0.0f)));
    rig.curlIndex += (index - rig.curlIndex) * k;
    rig.curlRest += (rest - rig.curlRest) * k;
    rig.curlThumb += (thumb - rig.curlThumb) * k;
    for (size_t f = 0; f < rig.fingers.size(); ++f) {
        const Finger& finger = rig.fingers[f];
        // Relies on BuildHand's order, with the index finger at 0; middle, ring and little finger
        // share one curl.
        const float c = finger.thumb ? rig.curlThumb : f == 0 ? rig.curlIndex : rig.curlRest;
        for (size_t i = 0; i < finger.joints.size(); ++i) {
            eng::GameObject* joint = finger.joints[i].Get();
            if (!joint) continue;
            const float maxCurl = i < finger.maxCurl.size() ? finger.maxCurl[i] : 0.0f;
            // The side mirrors the bend. A first finger joint with 80 degrees at a settled hold of
            // 0.68 turns by -54.4 on the right hand and +54.4 on the left.
            const eng::Quat bend = eng::AngleAxis(-maxCurl * c * rig.side, k_CurlAxis);
            // Joints after the first are built with identity rotation, so the bend alone is their
            // full rotation.
            joint->GetTransform().SetLocalRotation(i == 0 ? BaseRotation(finger) * bend : bend);
        }
    }
}

}  // namespace qm
