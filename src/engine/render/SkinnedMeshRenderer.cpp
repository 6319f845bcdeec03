/*
 * Poses a shared mesh by its bones on the CPU, either into a caller's mesh or into a world-space
 * copy kept for drawing. PoseMatrices builds one matrix per bone, SkinVertices blends them for
 * each vertex, and Skin adds the indices, texture coordinates, colours and coarse lists that do
 * not depend on the pose. DrawMesh redoes as little of this as it can, going by the draw epoch,
 * the shared mesh's version and the matrices of the last pose.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CoarseMesh.h"
#include "engine/render/DrawEpoch.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"

namespace eng {

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_Mesh = std::move(mesh);
    m_PosedEpoch = 0;
    m_PosedVersion = 0;  // another mesh may stand at the same version: pose it afresh
}

// A null bone keeps its place in the list, since vertex weights refer to bones by index. Clearing
// the epoch makes the next DrawMesh compare the matrices again, even within the same epoch.
void SkinnedMeshRenderer::SetBones(std::span<Transform* const> bones) {
    m_Bones.clear();
    m_Bones.reserve(bones.size());
    for (Transform* bone : bones) m_Bones.emplace_back(bone ? &bone->Object() : nullptr);
    m_PosedEpoch = 0;
}

std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
    std::vector<Transform*> bones;
    bones.reserve(m_Bones.size());
    for (const Ref<GameObject>& bone : m_Bones) {
        GameObject* object = bone.Get();
        bones.push_back(object ? &object->GetTransform() : nullptr);
    }
    return bones;
}

void SkinnedMeshRenderer::SetRootBone(Transform* root) { m_RootBone = root ? &root->Object() : nullptr; }

Transform* SkinnedMeshRenderer::RootBone() const {
    GameObject* object = m_RootBone.Get();
    return object ? &object->GetTransform() : nullptr;
}

Bounds SkinnedMeshRenderer::LocalBounds() const {
    if (m_HasLocalBounds || !m_Mesh) return m_LocalBounds;
    return m_Mesh->GetBounds();
}

// The root's scale is left out, so local bounds must already be given at the size they have in the
// world.
Bounds SkinnedMeshRenderer::WorldBounds() const {
    const Transform* root = RootBone();
    const Transform& at = root ? *root : GetTransform();
    const Mat4 pose =
        glm::translate(Mat4(1.0f), at.Position()) * glm::mat4_cast(static_cast<const glm::quat&>(at.Rotation()));
    return LocalBounds().Transformed(pose);
}

// Needs a shared mesh. The products read from right to left: the bind pose takes a vertex from
// mesh to bone space, the bone takes it to world, and `space` takes it on from there.
void SkinnedMeshRenderer::PoseMatrices(const Mat4& space, std::vector<Mat4>& skin, Mat4& still) const {
    const Mat4 rest = GetTransform().LocalToWorld();
    const std::vector<Mat4>& bind = m_Mesh->BindPoses();
    // One matrix per bone: mesh space to world through the bone's present pose.
    skin.assign(m_Bones.size(), rest);
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        const GameObject* bone = m_Bones[i].Get();
        // A missing bone, or one beyond the bind poses, keeps the `rest` it was filled with and so
        // ends up equal to `still`.
        if (bone && i < bind.size()) skin[i] = bone->GetTransform().LocalToWorld() * bind[i];
        skin[i] = space * skin[i];
    }
    still = space * rest;
}

// Blends up to four matrices per vertex, then poses its position and normal with the result. A
// weight whose index has no matrix still counts, but pulls towards `still`.
void SkinnedMeshRenderer::SkinVertices(const std::vector<Mat4>& skin, const Mat4& still, std::vector<Vec3>& outPositions,
                                       std::vector<Vec3>& outNormals) const {
    const Mesh& mesh = *m_Mesh;
    const std::vector<Vec3>& positions = mesh.Vertices();
    const std::vector<Vec3>& normals = mesh.Normals();
    const std::vector<BoneWeight>& weights = mesh.BoneWeights();
    outPositions.resize(positions.size());
    outNormals.resize(normals.size());
    for (size_t v = 0; v < positions.size(); ++v) {
        Mat4 m(0.0f);
        float total = 0.0f;
        if (v < weights.size()) {
            for (int k = 0; k < 4; ++k) {
                const float w = weights[v].weight[k];
                const int index = weights[v].index[k];
                if (!(w > 0.0f)) continue;  // also skips NaN
                const Mat4& bone =
                    index >= 0 && static_cast<size_t>(index) < skin.size() ? skin[static_cast<size_t>(index)] : still;
                m += bone * w;
                total += w;
            }
        }
        // Dividing by the total lets weights that do not add up to 1 work: 0.5 and 0.25 total 0.75
        // and act as 2/3 and 1/3. Without this the vertex would be drawn towards the origin. With
        // no positive weight the vertex follows `still`.
        m = total > 0.0f ? m * (1.0f / total) : still;
        outPositions[v] = Vec3(m * Vec4(positions[v], 1.0f));
        if (v < normals.size()) outNormals[v] = Normalized(Mat3(m) * normals[v]);
    }
}

// Needs a shared mesh, and `out` must be a different one, because the source is still read after
// `out` is cleared.
void SkinnedMeshRenderer::Skin(const Mat4& space, Mesh& out) const {
    const Mesh& mesh = *m_Mesh;
    std::vector<Mat4> skin;
    Mat4 still;
    PoseMatrices(space, skin, still);
    std::vector<Vec3> outPositions;
    std::vector<Vec3> outNormals;
    SkinVertices(skin, still, outPositions, outNormals);
    out.Clear();
    out.SetIndexFormat(mesh.GetIndexFormat());
    out.SetVertices(outPositions);
    out.SetNormals(outNormals);
    out.SetUVs(mesh.UVs());
    out.SetColors(mesh.Colors());
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const SubMesh& sub = mesh.GetSubMesh(s);
        out.SetIndices(sub.indices, sub.topology, s);
    }
    out.SetSubMeshCount(mesh.SubMeshCount());
    // Vertices keep their order, so the coarse index lists of the shared mesh fit the posed copy
    // as they are.
    if (mesh.CoarseCell() > 0.0f) {
        std::vector<std::vector<uint32_t>> coarse;
        coarse.reserve(static_cast<size_t>(mesh.SubMeshCount()));
        for (int s = 0; s < mesh.SubMeshCount(); ++s) coarse.push_back(mesh.GetSubMesh(s).coarse);
        out.SetCoarse(mesh.CoarseCell(), std::move(coarse));
    }
    out.RecalculateBounds();
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!m_Mesh) {
        out.Clear();
        return;
    }
    // World space is only passed through here: the inverse cancels this object's own matrix, so a
    // vertex that no bone moves comes out where the shared mesh has it, up to rounding.
    Skin(glm::inverse(GetTransform().LocalToWorld()), out);
}

const Mesh* SkinnedMeshRenderer::DrawMesh() {
    if (!m_Mesh) return nullptr;
    // A body is skinned every frame, so its far and shadow copies come from the shared mesh, made once.
    if (m_CoarseTried != m_Mesh->Version()) {
        Coarsen(*m_Mesh);
        // Read again after Coarsen, so that a version change caused by the coarsening itself does
        // not set it off once more on the next call.
        m_CoarseTried = m_Mesh->Version();
    }
    const uint64_t epoch = detail::DrawEpoch();
    const uint64_t version = m_Mesh->Version();
    // A further call in the same epoch returns here, before any matrix is built.
    if (m_Posed && m_PosedEpoch == epoch && m_PosedVersion == version) return m_Posed.get();
    Mat4 still;
    PoseMatrices(Mat4(1.0f), m_PoseScratch, still);
    // Stored before the pose is compared, so that an unchanged pose is also compared only once per
    // epoch.
    m_PosedEpoch = epoch;
    const bool samePose = m_PosedVersion == version && still == m_PosedStill && m_PoseScratch == m_PosedSkin;
    if (m_Posed && samePose) return m_Posed.get();
    if (!m_Posed) {
        m_Posed = Mesh::Create(m_Mesh->Name());
        m_Posed->MarkDynamic();
    }
    if (m_PosedVersion == version) {
        // Only the bones moved: the indices, texture coordinates, colours and coarse lists stand.
        SkinVertices(m_PoseScratch, still, m_PosedPositions, m_PosedNormals);
        m_Posed->SetVertices(m_PosedPositions);
        m_Posed->SetNormals(m_PosedNormals);
        m_Posed->RecalculateBounds();
    } else {
        // Taken for a new or changed shared mesh, where indices and the other streams may differ
        // too.
        Skin(Mat4(1.0f), *m_Posed);
        m_PosedVersion = version;
    }
    // The swap keeps both buffers allocated. The old matrices left in the scratch list are
    // overwritten by the next PoseMatrices.
    std::swap(m_PosedSkin, m_PoseScratch);
    m_PosedStill = still;
    return m_Posed.get();
}

}  // namespace eng
