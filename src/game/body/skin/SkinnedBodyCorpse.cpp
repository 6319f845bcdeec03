// The skinned body copied onto a corpse: its extra bones made anew under the corpse's sixteen, a
// face that slackens, and one skinned renderer per part, whole or cut in two at the torso.

#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/body/skin/FacePose.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/core/Layers.h"

namespace qm {

// Builds one bone array in the layout of the living body, then hands it to a new renderer for each
// part. The living body is only read: its bones are copied, and a mesh is either shared or
// replaced by one of the corpse's own. With fewer corpse bones than game bones nothing is built.
void SkinnedBody::BuildCorpse(std::span<eng::Transform* const> corpseBones,
                              std::vector<std::shared_ptr<eng::Mesh>>* ownedMeshes, const DismemberState& state,
                              const std::optional<TorsoCut>& bisect) const {
    if (corpseBones.size() < static_cast<size_t>(k_BoneCount)) return;
    auto corpseBone = [&](Bone b) { return corpseBones[static_cast<size_t>(b)]; };
    std::vector<std::shared_ptr<eng::Mesh>> halves;
    if (bisect) halves = CorpseBisectedMeshes(View(), state, *bisect);

    // The slots keep the order of m_Bones: game bones, fingers, twists, face. The meshes are
    // reused with their bone indices, so a slot out of order would bend skin with the wrong bone.
    std::vector<eng::Transform*> bones(m_Bones.size(), nullptr);
    for (int b = 0; b < k_BoneCount; ++b) bones[static_cast<size_t>(b)] = corpseBones[static_cast<size_t>(b)];
    // Parenting keeps local values, and the live bone's local pose is then written over them, so
    // the copy starts in the pose of the moment. Without a live bone it keeps the pose it was
    // created with.
    auto copyBone = [&](const std::string& name, eng::Transform* parent, const eng::Transform* live, bool position) {
        eng::GameObject& o = eng::GameObject::Create(name);
        o.SetLayer(Layers::Gib);
        o.GetTransform().SetParent(parent, false);
        if (live) {
            if (position) o.GetTransform().SetLocalPosition(live->LocalPosition());
            o.GetTransform().SetLocalRotation(live->LocalRotation());
        }
        return &o.GetTransform();
    };
    const CharacterModel& m = *m_Model;
    const size_t f = m_Fingers.size();
    // Must run upwards, because a later segment hangs on the slot filled just before it. With 16
    // game bones, entry 4 with segment 2 goes to slot 20 and hangs on slot 19.
    for (size_t k = 0; k < f; ++k) {
        const FingerBone& fb = m.fingers[k];
        // As on the living body, a first entry claiming a later segment hangs on its hand.
        eng::Transform* parent = fb.segment > 1 && k > 0 ? bones[k_BoneCount + k - 1] : corpseBone(m_FingerHandBone[k]);
        bones[k_BoneCount + k] = copyBone(fb.name, parent, Finger(static_cast<int>(k)), true);
    }
    const size_t t = m_Twists.size();
    for (size_t k = 0; k < t; ++k) {
        const eng::GameObject* live = m_Twists[k].Get();
        const auto bi = static_cast<size_t>(m.twists[k].bone);
        eng::Transform* parent = bi < static_cast<size_t>(k_BoneCount) ? corpseBones[bi] : nullptr;
        // A twist bone only turns about its game bone: its place stays at the bone's origin.
        bones[k_BoneCount + f + k] =
            copyBone(live ? live->Name() : m.twists[k].name, parent, live ? &live->GetTransform() : nullptr, false);
    }
    if (!m_Face.empty()) {
        std::vector<eng::Ref<eng::GameObject>> face;
        for (size_t k = 0; k < m_Face.size(); ++k) {
            const eng::GameObject* live = m_Face[k].Get();
            eng::Transform* copy = copyBone(live ? live->Name() : m.face[k].name, corpseBone(Bone::Head),
                                            live ? &live->GetTransform() : nullptr, true);
            bones[k_BoneCount + f + t + k] = copy;
            face.emplace_back(&copy->Object());
        }
        // The face component sits on the head and starts from the expression held now, so the
        // slackening begins without a jump. Its bones and defs run in parallel, entry for entry.
        if (eng::Transform* head = corpseBone(Bone::Head)) {
            CorpseFace& dying = head->Object().AddComponent<CorpseFace>();
            dying.bones = std::move(face);
            dying.defs = m.face;
            dying.jaw = m_Jaw;
            dying.lids = m_Lids;
            dying.brows = m_Brows;
            dying.mouth = m_Mouth;
        }
    }

    eng::Transform* pelvis = corpseBone(Bone::Pelvis);
    eng::Transform* corpseRoot = pelvis ? pelvis->Parent() : nullptr;
    for (size_t i = 0; i < m_Parts.size(); ++i) {
        const SkinPart& part = m_Parts[i];
        const eng::SkinnedMeshRenderer* live = m_Renderers[i].Get();
        if (!live || !live->SharedMesh()) continue;
        std::shared_ptr<eng::Mesh> mesh = live->SharedMesh();
        std::vector<std::shared_ptr<eng::Material>> materials = live->Materials();
        // Three cases: a torso half takes the place of the live mesh, a generated stump mesh is
        // copied, and any other mesh stays shared with the living body. Only the first two go to
        // ownedMeshes, as nobody else holds them. Without a bisect, halves is empty and the first
        // case never applies.
        if (i < halves.size() && halves[i]) {
            mesh = halves[i];
            if (ownedMeshes) ownedMeshes->push_back(mesh);
            // The live renderer's list belongs to the mesh just replaced, so the half's list is
            // made afresh from the part's own materials and the three inner ones.
            materials = WithCapMaterials(part.mats, m_Flesh, m_BoneMat, m_Tissue);
        } else if (part.generated && mesh == part.generated) {
            // The corpse never shares the living body's stump mesh, which the next rebuild drops.
            mesh = std::make_shared<eng::Mesh>(*mesh);
            if (ownedMeshes) ownedMeshes->push_back(mesh);
        }
        eng::GameObject& o = eng::GameObject::Create(part.name);
        o.SetLayer(Layers::Gib);
        o.GetTransform().SetParent(corpseRoot, false);
        auto& smr = o.AddComponent<eng::SkinnedMeshRenderer>();
        smr.SetSharedMesh(std::move(mesh));
        // Not moved, unlike the mesh and the materials, because the next part needs the same
        // array.
        smr.SetBones(bones);
        smr.SetRootBone(pelvis);
        smr.SetMaterials(std::move(materials));
        smr.SetLocalBounds(live->LocalBounds());
        smr.SetUpdateWhenOffscreen(true);
        smr.SetCastShadows(live->CastShadows());
    }
}

}  // namespace qm
