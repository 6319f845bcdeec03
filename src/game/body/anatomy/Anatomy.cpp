/*
 * Hangs the interior meshes of one avatar on its bones and keeps them in step with its wounds. The
 * constructor takes the meshes from a process-wide cache keyed by body shape, or builds and stores
 * them, then attaches one tracked piece per meshed bone, hidden at first. Show switches those
 * pieces against the dismember state, while CopyTo makes further, untracked pieces on a corpse
 * from the same meshes and materials. Destroy removes the tracked pieces only.
 */
#include "game/body/anatomy/Anatomy.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace qm {

namespace {

bool Hidden(const DismemberState& state, Bone bone) {
    LimbCut cut;
    return state.IsBoneRemoved(bone) || state.TryGetCut(bone, cut);
}

}  // namespace

std::map<std::string, AnatomyMeshes::Meshes>& Anatomy::Cache() {
    static std::map<std::string, AnatomyMeshes::Meshes> cache;
    return cache;
}

Anatomy::Anatomy(std::span<eng::Transform* const> bones, const AvatarConfig& av, const AnatomyConfig& an,
                 const TrunkFit& fit, const std::string& shapeKey, std::shared_ptr<eng::Material> bone,
                 std::shared_ptr<eng::Material> tissue, std::shared_ptr<eng::Material> gut, int layer, int headLayer,
                 ParentOf parentOf)
    : m_Layer(layer), m_HeadLayer(headLayer), m_ParentOf(std::move(parentOf)) {
    for (size_t i = 0; i < bones.size() && i < m_Bones.size(); ++i)
        if (bones[i] != nullptr) m_Bones[i] = &bones[i]->Object();
    // The list must keep the submesh order of AnatomyBuf: bone, tissue, gut. A null gut falls back
    // to tissue and a null tissue to bone, so with only bone given it fills all three slots.
    const auto tissueOr = tissue ? tissue : bone;
    m_Materials = {bone, tissueOr, gut ? gut : tissueOr};
    auto& cache = Cache();
    // The chest entry stands for the whole set: a cached set without a chest mesh counts as not
    // built and is overwritten.
    const auto found = cache.find(shapeKey);
    // Later avatars of the same body type share the first one's meshes, whatever their own fit.
    if (found != cache.end() && found->second[static_cast<size_t>(Bone::Chest)]) {
        m_Meshes = found->second;
    } else {
        m_Meshes = AnatomyMeshes::BuildMeshes(av, an, fit);
        cache[shapeKey] = m_Meshes;
    }
    Attach(bones, true);
}

// The caller must have checked that this bone has a mesh, since its name is read at once.
eng::GameObject& Anatomy::MakePiece(int bone, int layer, eng::Transform& parent) const {
    eng::GameObject& piece = eng::GameObject::Create(m_Meshes[static_cast<size_t>(bone)]->Name());
    piece.SetLayer(layer);
    piece.GetTransform().SetParent(&parent, false);
    piece.AddComponent<eng::MeshFilter>(m_Meshes[static_cast<size_t>(bone)]);
    eng::MeshRenderer& r = piece.AddComponent<eng::MeshRenderer>();
    r.SetMaterials(m_Materials);
    r.SetCastShadows(false);
    return piece;
}

void Anatomy::Attach(std::span<eng::Transform* const> bones, bool track) {
    for (int i = 0; i < k_BoneCount && static_cast<size_t>(i) < bones.size(); ++i) {
        eng::Transform* bone = bones[static_cast<size_t>(i)];
        if (bone == nullptr || !m_Meshes[static_cast<size_t>(i)]) continue;
        const Bone b = static_cast<Bone>(i);
        eng::Transform* parent = m_ParentOf ? m_ParentOf(b) : nullptr;
        if (parent == nullptr) parent = bone;
        eng::GameObject& piece = MakePiece(i, b == Bone::Neck || b == Bone::Head ? m_HeadLayer : m_Layer, *parent);
        // Visible is still false while the constructor runs, so tracked pieces wait for Show;
        // untracked ones are active at once.
        piece.SetActive(Visible || !track);
        if (track) m_Pieces[static_cast<size_t>(i)] = &piece;
    }
}

void Anatomy::Show(bool visible, const DismemberState& state) {
    Visible = visible;
    for (int i = 0; i < k_BoneCount; ++i)
        if (eng::GameObject* piece = m_Pieces[static_cast<size_t>(i)].Get())
            piece->SetActive(visible && !Hidden(state, static_cast<Bone>(i)));
}

void Anatomy::CopyTo(std::span<eng::Transform* const> corpseBones, const DismemberState& state, int layer) {
    if (!Visible) return;
    for (int i = 0; i < k_BoneCount && static_cast<size_t>(i) < corpseBones.size(); ++i) {
        eng::Transform* target = corpseBones[static_cast<size_t>(i)];
        if (target == nullptr || !m_Meshes[static_cast<size_t>(i)] || Hidden(state, static_cast<Bone>(i))) continue;
        eng::GameObject& copy = MakePiece(i, layer, *target);
        copy.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
        const eng::GameObject* live = m_Pieces[static_cast<size_t>(i)].Get();
        const eng::GameObject* bone = m_Bones[static_cast<size_t>(i)].Get();
        // The live piece may hang on another parent than its bone, so its turn relative to the
        // bone is worked out here. A piece turned 30 degrees from the avatar's bone gives a copy
        // turned 30 degrees from the corpse's.
        if (live != nullptr && bone != nullptr)
            copy.GetTransform().SetLocalRotation(eng::Inverse(bone->GetTransform().Rotation()) *
                                                 live->GetTransform().Rotation());
    }
}

void Anatomy::Destroy() {
    // Emptying each slot lets a second call, or a later Show, pass over it.
    for (auto& slot : m_Pieces) {
        if (eng::GameObject* piece = slot.Get()) eng::Scene::Destroy(*piece);
        slot = nullptr;
    }
}

eng::GameObject* Anatomy::Piece(Bone bone) const {
    const auto b = static_cast<size_t>(bone);
    return b < m_Pieces.size() ? m_Pieces[b].Get() : nullptr;
}

}  // namespace qm
