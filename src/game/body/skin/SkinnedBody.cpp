/*
 * Builds the bones and skinned renderers of one character and reshapes its skin when it is wounded
 * or cut. The constructor adds face, twist and finger bones to the given game bones, then decodes
 * each mesh the model has into a part with its own renderer. From then on the state and the list
 * of openings decide the look: changing either runs Rebuild, which starts again from the intact
 * meshes. The cutting is done by plain functions that read View in bind space, so world points go
 * through BindFrameAt first.
 */
#include "game/body/skin/SkinnedBody.h"

#include <cmath>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/body/cut/SkinOpening.h"
#include "game/body/skin/FacePose.h"
#include "game/body/skin/SkinPaint.h"

namespace qm {
namespace {

constexpr eng::Vec3 k_BoundsHalf{1.2f, 1.3f, 1.2f};  // m around the pelvis: any pose of the body fits

eng::GameObject& MakeBone(const std::string& name, eng::Transform* parent, int layer) {
    eng::GameObject& object = eng::GameObject::Create(name, parent);
    object.SetLayer(layer);
    return object;
}

}  // namespace

// The steps depend on each other: the bone slots follow the order SkinBoneLayout counts in (game,
// finger, twist, face), and m_Layout must be filled before Decode looks up dominant bones through
// it. The model must not be null, as it is read straight away.
SkinnedBody::SkinnedBody(std::shared_ptr<const CharacterModel> model, const AvatarConfig& cfg, eng::Transform* root,
                         const GameBones& gameBones, std::shared_ptr<eng::Material> flesh,
                         std::shared_ptr<eng::Material> bone, int layer, std::shared_ptr<eng::Material> tissue)
    : m_Model(std::move(model)),
      m_Cfg(cfg),
      m_Root(root ? &root->Object() : nullptr),
      m_GameBones(gameBones),
      m_Flesh(std::move(flesh)),
      m_BoneMat(std::move(bone)),
      m_Layer(layer) {
    m_Tissue = tissue ? std::move(tissue) : m_Flesh;
    const CharacterModel& m = *m_Model;
    const size_t f = m.fingers.size();
    const size_t t = m.twists.size();
    const size_t c = m.face.size();
    m_Bones.assign(k_BoneCount + f + t + c, {});
    m_Face.assign(c, {});
    m_Fingers.assign(f, {});
    m_FingerHandBone.assign(f, Bone::HandR);
    m_Twists.assign(t, {});
    m_TwistFirst.fill(0);
    m_TwistCount.fill(0);

    eng::Transform* head = GameTransform(Bone::Head);
    for (size_t j = 0; j < c; ++j) {
        eng::GameObject& o = MakeBone(m.face[j].name, head, layer);
        o.GetTransform().SetLocalPosition(m.face[j].localPosition);
        m_Face[j] = &o;
        m_Bones[k_BoneCount + f + t + j] = &o;
        m_Created.emplace_back(&o);
    }
    for (int b = 0; b < k_BoneCount; ++b) m_Bones[static_cast<size_t>(b)] = m_GameBones[static_cast<size_t>(b)];
    for (size_t k = 0; k < t; ++k) {
        const TwistBone& tb = m.twists[k];
        const auto bi = static_cast<size_t>(tb.bone);
        eng::GameObject& o = MakeBone(tb.name, bi < k_BoneCount ? GameTransform(tb.bone) : nullptr, layer);
        m_Twists[k] = &o;
        m_Bones[k_BoneCount + f + k] = &o;
        if (bi < k_BoneCount) {
            // Only the first index and a count are kept, so the twists of one bone must be
            // adjacent in the model's list. The list upper arm, upper arm, forearm gives the upper
            // arm first 0, count 2 and the forearm first 2, count 1.
            if (m_TwistCount[bi] == 0) m_TwistFirst[bi] = static_cast<int>(k);
            ++m_TwistCount[bi];
        }
        m_Created.emplace_back(&o);
    }
    // Runs in list order because a later segment hangs on the entry just before it, which must
    // already exist; a finger's segments therefore have to be listed together from the root
    // outwards.
    for (size_t k = 0; k < f; ++k) {
        const FingerBone& fb = m.fingers[k];
        const Bone hand = fb.hand == Hand::Left ? Bone::HandL : Bone::HandR;
        // A first entry that claims a later segment has no entry before it: it hangs on its hand.
        eng::Transform* parent = fb.segment > 1 && k > 0 ? Finger(static_cast<int>(k) - 1) : GameTransform(hand);
        eng::GameObject& o = MakeBone(fb.name, parent, layer);
        o.GetTransform().SetLocalPosition(fb.localPosition);
        o.GetTransform().SetLocalRotation(fb.localRotation);
        m_Fingers[k] = &o;
        m_Bones[k_BoneCount + k] = &o;
        m_FingerHandBone[k] = hand;
        m_Created.emplace_back(&o);
    }

    m_Layout.fingerHand = m_FingerHandBone;
    for (const TwistBone& tb : m.twists) m_Layout.twistBone.push_back(tb.bone);
    m_Layout.twistFirst = m_TwistFirst;
    m_Layout.twistCount = m_TwistCount;
    m_Layout.faceCount = static_cast<int>(c);

    // Both parts share the body mesh's bind poses. Without a body mesh these stay empty, and
    // BindFrameAt then gives no frame, so no opening can be made.
    if (m.body) {
        m_Bind = m.body->BindPoses();
        m_BindWorld.reserve(m_Bind.size());
        for (const eng::Mat4& b : m_Bind) m_BindWorld.push_back(glm::inverse(b));
    }

    std::vector<eng::Transform*> boneTransforms;
    // A missing bone keeps its slot as null, so the bones after it do not shift to wrong weight
    // indices.
    for (const auto& b : m_Bones) boneTransforms.push_back(b ? &b.Get()->GetTransform() : nullptr);
    struct Source {
        const char* name;
        const std::shared_ptr<eng::Mesh>* mesh;
        const std::vector<std::shared_ptr<eng::Material>>* mats;
        int skinSub;
    };
    const Source sources[2] = {{"Body", &m.body, &m.bodyMaterials, m.bodySkinSubmesh},
                               {"Head", &m.head, &m.headMaterials, m.headSkinSubmesh}};
    for (const Source& s : sources) {
        if (!*s.mesh) continue;
        SkinPart part;
        part.name = s.name;
        part.intact = *s.mesh;
        part.mats = *s.mats;
        part.skinSub = s.skinSub;
        // Painting comes first because it may replace the mesh and the materials that the renderer
        // is given and Decode reads.
        Paint(part);
        eng::GameObject& o = MakeBone(std::string("Skinned") + s.name, root, layer);
        auto& smr = o.AddComponent<eng::SkinnedMeshRenderer>();
        smr.SetSharedMesh(part.intact);
        smr.SetBones(boneTransforms);
        smr.SetRootBone(GameTransform(Bone::Pelvis));
        smr.SetMaterials(part.mats);
        smr.SetUpdateWhenOffscreen(false);
        smr.SetLocalBounds({eng::Vec3(0.0f), k_BoundsHalf});
        smr.SetCastShadows(true);
        m_Created.emplace_back(&o);
        Decode(part);
        // m_Parts and m_Renderers grow together; Rebuild and HeadRenderer use one index for both.
        m_Parts.push_back(std::move(part));
        m_Renderers.emplace_back(&smr);
    }

    BuildFingerRigs();
    if (t >= 1) {
        m_Arms.push_back(MakeArmRig(Bone::UpperArmL, Bone::ForearmL, Bone::HandL, -1.0f));
        m_Arms.push_back(MakeArmRig(Bone::UpperArmR, Bone::ForearmR, Bone::HandR, 1.0f));
        UpdateTwist();
    }
}

// Paint and materials keep one entry per slot. Slots of plain red, a textured material and plain
// blue give the paint red, white, blue and the materials painted, textured, painted; the white is
// a filler that keeps the indices aligned. When no slot qualifies, the part is left as it was.
void SkinnedBody::Paint(SkinPart& part) {
    std::vector<eng::Color32> paint;
    bool any = false;
    for (const std::shared_ptr<eng::Material>& material : part.mats) {
        const std::optional<eng::Color32> look = material ? PaintOf(*material) : std::nullopt;
        any = any || look.has_value();
        paint.push_back(look.value_or(eng::Color32{255, 255, 255, 255}));
    }
    if (!any) return;
    if (!m_Painted) m_Painted = PaintedMaterial();
    for (size_t s = 0; s < part.mats.size(); ++s) {
        if (part.mats[s] && PaintOf(*part.mats[s])) part.mats[s] = m_Painted;
    }
    part.paint = std::move(paint);
    part.intact = PaintedCopy(part.intact, part.paint);
}

void SkinnedBody::Decode(SkinPart& part) {
    const eng::Mesh& mesh = *part.intact;
    part.pos = mesh.Vertices();
    part.nrm = mesh.Normals();
    part.uv = mesh.UVs();
    part.bw = mesh.BoneWeights();
    // Every vertex needs a weight entry, since the loop below reads one for each position even
    // when the mesh has fewer.
    part.bw.resize(part.pos.size());
    part.tris.clear();
    for (int s = 0; s < mesh.SubMeshCount(); ++s) part.tris.push_back(mesh.GetSubMesh(s).indices);
    part.dom.resize(part.pos.size());
    for (size_t v = 0; v < part.pos.size(); ++v) part.dom[v] = DominantBone(part.bw[v], m_Layout);
}

eng::Transform* SkinnedBody::GameTransform(Bone b) const {
    const auto i = static_cast<size_t>(b);
    if (i >= k_BoneCount) return nullptr;
    eng::GameObject* o = m_GameBones[i].Get();
    return o ? &o->GetTransform() : nullptr;
}

eng::Transform* SkinnedBody::Finger(int k) const {
    if (k < 0 || static_cast<size_t>(k) >= m_Fingers.size()) return nullptr;
    eng::GameObject* o = m_Fingers[static_cast<size_t>(k)].Get();
    return o ? &o->GetTransform() : nullptr;
}

std::vector<eng::SkinnedMeshRenderer*> SkinnedBody::Renderers() const {
    std::vector<eng::SkinnedMeshRenderer*> out;
    for (const auto& r : m_Renderers) {
        if (eng::SkinnedMeshRenderer* smr = r.Get()) out.push_back(smr);
    }
    return out;
}

eng::SkinnedMeshRenderer* SkinnedBody::HeadRenderer() const {
    for (size_t i = 0; i < m_Parts.size(); ++i) {
        if (m_Parts[i].name == "Head") return m_Renderers[i].Get();
    }
    return nullptr;
}

std::vector<eng::Transform*> SkinnedBody::FingerTransforms() const {
    std::vector<eng::Transform*> out;
    for (size_t k = 0; k < m_Fingers.size(); ++k) out.push_back(Finger(static_cast<int>(k)));
    return out;
}

std::vector<eng::Transform*> SkinnedBody::TwistTransforms() const {
    std::vector<eng::Transform*> out;
    for (const auto& t : m_Twists) out.push_back(t ? &t.Get()->GetTransform() : nullptr);
    return out;
}

// Jaw and brows go from 0 to 1, lids and mouth from -1 to 1; values outside are clamped. Null
// bones stay in the list so that each transform keeps lining up with its definition in
// m_Model->face.
void SkinnedBody::SetFace(float jaw, float lids, float brows, float mouth) {
    m_Jaw = std::clamp(jaw, 0.0f, 1.0f);
    m_Lids = std::clamp(lids, -1.0f, 1.0f);
    m_Brows = std::clamp(brows, 0.0f, 1.0f);
    m_Mouth = std::clamp(mouth, -1.0f, 1.0f);
    std::vector<eng::Transform*> face;
    for (const auto& b : m_Face) face.push_back(b ? &b.Get()->GetTransform() : nullptr);
    FacePose::Apply(face, m_Model->face, m_Jaw, m_Lids, m_Brows, m_Mouth);
}

// The view points into this object's own vectors, so it must not be kept past a change to parts,
// holes or bind poses; callers here build a fresh one for each call.
SkinBodyView SkinnedBody::View() const {
    SkinBodyView view;
    view.parts = m_Parts;
    view.bind = m_Bind;
    view.bindWorld = m_BindWorld;
    view.cfg = &m_Cfg;
    view.layout = &m_Layout;
    view.holes = m_Holes;
    return view;
}

void SkinnedBody::Retwist(SkinBuild& b) const { qm::Retwist(View(), b); }

void SkinnedBody::ApplyState(const DismemberState& state) {
    m_State = state;
    Rebuild();
}

// Puts the intact mesh and materials back first, so an empty result from RebuildMeshes, or a null
// mesh for one part, shows the whole part. A generated mesh has three extra submeshes for the
// caps, which is why its materials must be swapped along with it.
void SkinnedBody::Rebuild() {
    for (size_t i = 0; i < m_Parts.size(); ++i) {
        SkinPart& part = m_Parts[i];
        part.generated.reset();
        if (eng::SkinnedMeshRenderer* smr = m_Renderers[i].Get()) {
            smr->SetSharedMesh(part.intact);
            smr->SetMaterials(part.mats);
        }
    }
    const std::vector<std::shared_ptr<eng::Mesh>> meshes = RebuildMeshes(View(), m_State);
    for (size_t i = 0; i < meshes.size() && i < m_Parts.size(); ++i) {
        if (!meshes[i]) continue;
        m_Parts[i].generated = meshes[i];
        if (eng::SkinnedMeshRenderer* smr = m_Renderers[i].Get()) {
            smr->SetSharedMesh(meshes[i]);
            smr->SetMaterials(WithCapMaterials(m_Parts[i].mats, m_Flesh, m_BoneMat, m_Tissue));
        }
    }
}

// Uses the bone's current pose, so the matrix holds only for the moment of the call. There is none
// when the bone is gone or has no bind pose.
std::optional<SkinnedBody::BindFrame> SkinnedBody::BindFrameAt(Bone bone, eng::Vec3 worldPoint) const {
    eng::Transform* t = GameTransform(bone);
    const auto b = static_cast<size_t>(bone);
    if (!t || b >= m_BindWorld.size()) return std::nullopt;
    // A point on a twisting bone rides its twist bone, which stands where the game bone stood at
    // rest: from that bone's space out to bind space through the game bone's rest pose.
    eng::Transform* twist = TwistBoneAt(bone, t->InverseTransformPoint(worldPoint));
    BindFrame frame;
    frame.parent = twist ? twist : t;
    frame.worldToBind = m_BindWorld[b] * glm::inverse(frame.parent->LocalToWorld());
    return frame;
}

// The opening is stored in bind space, so it stays on the same skin however the body moves later.
// A refusal at any step leaves m_Holes and the meshes untouched.
bool SkinnedBody::AddHole(Bone bone, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length, float width) {
    if (HoleCount() >= SkinOpening::k_MaxHoles) return false;
    const std::optional<BindFrame> frame = BindFrameAt(bone, worldCenter);
    if (!frame) return false;
    const eng::Vec3 bindCenter = eng::Vec3(frame->worldToBind * eng::Vec4(worldCenter, 1.0f));
    const eng::Vec3 bindAlong = eng::Vec3(frame->worldToBind * eng::Vec4(worldAlong, 0.0f));
    const std::optional<SkinHole> hole = MakeSkinHole(View(), bindCenter, bindAlong, length, width);
    if (!hole) return false;
    m_Holes.push_back(*hole);
    Rebuild();
    return true;
}

std::shared_ptr<eng::Mesh> SkinnedBody::SurfacePatch(Bone bone, eng::Vec3 worldCenter, eng::Vec3 worldAlong,
                                                     float length, float width, eng::Transform*& parent) const {
    // Set before the early return, so that the caller still gets the game bone, or null, when
    // there is no frame.
    parent = GameTransform(bone);
    const std::optional<BindFrame> frame = BindFrameAt(bone, worldCenter);
    if (!frame) return nullptr;
    parent = frame->parent;
    const eng::Vec3 bindCenter = eng::Vec3(frame->worldToBind * eng::Vec4(worldCenter, 1.0f));
    const eng::Vec3 bindAlong = eng::Vec3(frame->worldToBind * eng::Vec4(worldAlong, 0.0f));
    return SurfacePatchMesh(View(), bone, bindCenter, bindAlong, length, width);
}

void SkinnedBody::ClearHoles() {
    if (m_Holes.empty()) return;
    m_Holes.clear();
    Rebuild();
}

// Each matrix takes a bind-space vertex to the world in the current pose. A missing bone leaves
// the identity, so the indices still match the bind poses.
std::vector<eng::Mat4> SkinnedBody::SkinMatrices() const {
    std::vector<eng::Mat4> skin(m_Bind.size(), eng::Mat4(1.0f));
    for (size_t i = 0; i < skin.size() && i < m_Bones.size(); ++i) {
        if (eng::GameObject* bone = m_Bones[i].Get()) skin[i] = bone->GetTransform().LocalToWorld() * m_Bind[i];
    }
    return skin;
}

SeveredPieceResult SkinnedBody::CreateSeveredPiece(const LimbCut& cut) const {
    const std::vector<eng::Mat4> skin = SkinMatrices();
    return qm::CreateSeveredPiece(View(), cut, GameTransform(cut.Bone()), skin, {m_Flesh, m_BoneMat, m_Tissue});
}

void SkinnedBody::Free(eng::GameObject* o) {
    if (!o) return;
    eng::Scene::Destroy(*o);
    if (!eng::Application::Running()) eng::Scene::FlushDestroyed();
}

void SkinnedBody::Destroy() {
    for (SkinPart& part : m_Parts) part.generated.reset();
    // Fingers hang on one another, so an object may already have gone with its parent; the
    // reference is checked for that. Game bones are not in m_Created and stay. A second call finds
    // the list empty.
    for (const auto& o : m_Created) {
        if (eng::GameObject* object = o.Get()) eng::Scene::Destroy(*object);
    }
    if (!eng::Application::Running()) eng::Scene::FlushDestroyed();
    m_Created.clear();
}

// The turn from one angle to another, kept continuous with the previous result past the half
// circle. From 0 to 190 with a previous 175, d wraps to -170 and a is 190; a lies within 215 and
// nearer to 175, so 190 is returned. At a target of 220, a is beyond the limit and the result
// jumps to -140.
float SkinnedBody::Unwrap(float target, float from, float previous) {
    float d = target - from;
    d = d - 360.0f * std::floor(d / 360.0f);
    d = std::clamp(d, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    const float a = d > 0.0f ? d - 360.0f : d + 360.0f;
    return std::abs(a) <= 215.0f && std::abs(a - previous) < std::abs(d - previous) ? a : d;
}

}  // namespace qm
